// The Ogg Vorbis decoder behind "DLL\wuvorbis.dll": every vorbisfile entry under
// the prefix "wu_", forwarded to libvorbisfile. Comments stay UTF-8, as in the
// file; the engine converts them.
#include "devices/wuvorbis_api.h"

#define WU_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// libvorbis builds a link's decoding codebooks when a decoder is first set up
// for it. A damaged setup header can hold a codebook that parses but cannot be
// built: the set-up then fails, yet leaves the half-built books in the link's
// information, and the next set-up for that link (the next read, or any seek)
// takes them as built, so decoding divides by zero or worse. A link is
// therefore set up once on trial before the file is used, and a file with a
// link that fails the trial is refused at open.
bool CanSetUpDecoder(vorbis_info* info) {
  vorbis_dsp_state dsp;
  if (vorbis_synthesis_init(&dsp, info) != 0) return false;
  vorbis_dsp_clear(&dsp);
  return true;
}

// A seekable file knows every link at open; a stream that cannot seek, only
// the one it starts with.
bool EveryKnownLinkDecodes(OggVorbis_File* vf) {
  const int links = vf->seekable ? vf->links : 1;
  for (int link = 0; link < links; ++link)
    if (!CanSetUpDecoder(vf->vi + link)) return false;
  return true;
}

// An opened file whose decoder cannot be set up is refused as libvorbis
// refuses a file: cleared without closing its data source.
int Opened(OggVorbis_File* vf, int result) {
  if (result != 0 || EveryKnownLinkDecodes(vf)) return result;
  vf->datasource = nullptr;
  ov_clear(vf);
  return OV_EBADHEADER;
}

// A stream that cannot seek reaches its later links while reading, and sets
// each up inside the read that reaches it: a read that fails leaving the link
// not set up ends the stream, and every later call answers OV_EINVAL.
long Read(OggVorbis_File* vf, long result) {
  if (result < 0 && !vf->seekable && vf->ready_state == STREAMSET) vf->ready_state = PARTOPEN;
  return result;
}

} // namespace

// libvorbis picks its code paths itself; the processor entries are accepted
// and report plain code.
WU_EXPORT int wu_DetectCPU() { return 0; }
WU_EXPORT void wu_SetCPUType(int) {}
// Output is always full-scale 16-bit; a requested scale is accepted and not applied.
WU_EXPORT void wu_ScaleOutput(int) {}

WU_EXPORT int wu_ov_clear(OggVorbis_File* vf) { return ov_clear(vf); }
WU_EXPORT int wu_ov_open_callbacks(void* datasource, OggVorbis_File* vf, const char* initial, long ibytes,
                                   ov_callbacks callbacks) {
  return Opened(vf, ov_open_callbacks(datasource, vf, initial, ibytes, callbacks));
}
WU_EXPORT int wu_ov_test_callbacks(void* datasource, OggVorbis_File* vf, const char* initial, long ibytes,
                                   ov_callbacks callbacks) {
  return ov_test_callbacks(datasource, vf, initial, ibytes, callbacks);
}
WU_EXPORT int wu_ov_test_open(OggVorbis_File* vf) { return Opened(vf, ov_test_open(vf)); }
WU_EXPORT long wu_ov_bitrate(OggVorbis_File* vf, int i) { return ov_bitrate(vf, i); }
WU_EXPORT long wu_ov_bitrate_instant(OggVorbis_File* vf) { return ov_bitrate_instant(vf); }
WU_EXPORT long wu_ov_streams(OggVorbis_File* vf) { return ov_streams(vf); }
WU_EXPORT long wu_ov_serialnumber(OggVorbis_File* vf, int i) { return ov_serialnumber(vf, i); }
WU_EXPORT long wu_ov_seekable(OggVorbis_File* vf) { return ov_seekable(vf); }
WU_EXPORT ogg_int64_t wu_ov_raw_total(OggVorbis_File* vf, int i) { return ov_raw_total(vf, i); }
WU_EXPORT ogg_int64_t wu_ov_pcm_total(OggVorbis_File* vf, int i) { return ov_pcm_total(vf, i); }
WU_EXPORT double wu_ov_time_total(OggVorbis_File* vf, int i) { return ov_time_total(vf, i); }
WU_EXPORT int wu_ov_raw_seek(OggVorbis_File* vf, ogg_int64_t pos) { return ov_raw_seek(vf, pos); }
WU_EXPORT int wu_ov_pcm_seek(OggVorbis_File* vf, ogg_int64_t pos) { return ov_pcm_seek(vf, pos); }
WU_EXPORT int wu_ov_pcm_seek_page(OggVorbis_File* vf, ogg_int64_t pos) { return ov_pcm_seek_page(vf, pos); }
WU_EXPORT int wu_ov_time_seek(OggVorbis_File* vf, double s) { return ov_time_seek(vf, s); }
WU_EXPORT int wu_ov_time_seek_page(OggVorbis_File* vf, double s) { return ov_time_seek_page(vf, s); }
WU_EXPORT int wu_ov_raw_seek_lap(OggVorbis_File* vf, ogg_int64_t pos) { return ov_raw_seek_lap(vf, pos); }
WU_EXPORT int wu_ov_pcm_seek_lap(OggVorbis_File* vf, ogg_int64_t pos) { return ov_pcm_seek_lap(vf, pos); }
WU_EXPORT int wu_ov_pcm_seek_page_lap(OggVorbis_File* vf, ogg_int64_t pos) { return ov_pcm_seek_page_lap(vf, pos); }
WU_EXPORT int wu_ov_time_seek_lap(OggVorbis_File* vf, double s) { return ov_time_seek_lap(vf, s); }
WU_EXPORT int wu_ov_time_seek_page_lap(OggVorbis_File* vf, double s) { return ov_time_seek_page_lap(vf, s); }
WU_EXPORT ogg_int64_t wu_ov_raw_tell(OggVorbis_File* vf) { return ov_raw_tell(vf); }
WU_EXPORT ogg_int64_t wu_ov_pcm_tell(OggVorbis_File* vf) { return ov_pcm_tell(vf); }
// libvorbisfile's ov_time_tell looks the position up link by link from the
// last, and reads the information of link -1 when a damaged stream's position
// lies before every link's start. The same sum here stops at the first link:
// such a position is the start of the stream.
WU_EXPORT double wu_ov_time_tell(OggVorbis_File* vf) {
  if (vf->ready_state < OPENED || !vf->seekable || vf->links < 1) return ov_time_tell(vf);
  ogg_int64_t pcmTotal = ov_pcm_total(vf, -1);
  double timeTotal = ov_time_total(vf, -1);
  int link = vf->links - 1;
  for (; link >= 0; --link) {
    pcmTotal -= vf->pcmlengths[link * 2 + 1];
    timeTotal -= ov_time_total(vf, link);
    if (vf->pcm_offset >= pcmTotal) break;
  }
  if (link < 0 || vf->vi[link].rate <= 0) return 0.0;
  return timeTotal + static_cast<double>(vf->pcm_offset - pcmTotal) / static_cast<double>(vf->vi[link].rate);
}
WU_EXPORT vorbis_comment* wu_ov_comment(OggVorbis_File* vf, int link) { return ov_comment(vf, link); }
WU_EXPORT vorbis_info* wu_ov_info(OggVorbis_File* vf, int link) { return ov_info(vf, link); }
WU_EXPORT long wu_ov_read_float(OggVorbis_File* vf, float*** pcm, int samples, int* bitstream) {
  return Read(vf, ov_read_float(vf, pcm, samples, bitstream));
}
WU_EXPORT long wu_ov_read(OggVorbis_File* vf, char* buffer, int length, int bigendianp, int word, int sgned,
                          int* bitstream) {
  return Read(vf, ov_read(vf, buffer, length, bigendianp, word, sgned, bitstream));
}
WU_EXPORT int wu_ov_crosslap(OggVorbis_File* vf1, OggVorbis_File* vf2) { return ov_crosslap(vf1, vf2); }
