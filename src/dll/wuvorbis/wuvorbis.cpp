// The Ogg Vorbis decoder behind "DLL\wuvorbis.dll": every vorbisfile entry under
// the prefix "wu_", forwarded to libvorbisfile. Comments stay UTF-8, as in the
// file; the engine converts them.
#include "devices/wuvorbis_api.h"

#include <ogg/ogg.h>

#include <cerrno>
#include <cstring>
#include <set>

#define WU_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The most logical streams (links of a chain) a file may hold. Music has a
// handful; libvorbisfile reads the headers of every link when it opens a
// file and every link is set up on trial below, so a file with more is
// refused before its links are gone through.
constexpr size_t kMaxLinks = 64;

// The data source libvorbisfile reads while it opens a file. It passes every
// call on to the caller's source and follows the pages read, and fails the
// read that would show more than kMaxLinks distinct beginning-of-stream pages
// (and every call after it): libvorbisfile then gives up at once.
class TLinkCountingSource {
public:
  TLinkCountingSource(void* source, const ov_callbacks& callbacks) : source_(source), callbacks_(callbacks) {
    ogg_sync_init(&sync_);
  }
  ~TLinkCountingSource() { ogg_sync_clear(&sync_); }
  TLinkCountingSource(const TLinkCountingSource&) = delete;
  TLinkCountingSource& operator=(const TLinkCountingSource&) = delete;

  // Callbacks over this source, with the entries the caller's source has.
  ov_callbacks Callbacks() const {
    return {&Read, callbacks_.seek_func ? &Seek : nullptr, nullptr, callbacks_.tell_func ? &Tell : nullptr};
  }
  bool Refused() const { return refused_; }

  // Runs an opening call of libvorbisfile over this source; the file, when it
  // opened, keeps the caller's source. A refused file is cleared without
  // closing that source and answers OV_EIMPL.
  template <class Open>
  int Opening(OggVorbis_File* vf, Open open) {
    const int result = open();
    if (result != 0) return refused_ ? OV_EIMPL : result;
    if (refused_) {
      vf->datasource = nullptr;
      ov_clear(vf);
      return OV_EIMPL;
    }
    vf->datasource = source_;
    vf->callbacks = callbacks_;
    return 0;
  }

private:
  static size_t Read(void* buffer, size_t size, size_t count, void* self) {
    auto& s = *static_cast<TLinkCountingSource*>(self);
    if (s.refused_) {
      errno = EFBIG;
      return 0;
    }
    const size_t got = s.callbacks_.read_func(buffer, size, count, s.source_);
    if (got > 0 && size > 0) s.Follow(static_cast<const char*>(buffer), got * size);
    if (!s.refused_) return got;
    errno = EFBIG;
    return 0;
  }

  static int Seek(void* self, ogg_int64_t offset, int whence) {
    auto& s = *static_cast<TLinkCountingSource*>(self);
    if (s.refused_) return -1;
    const int result = s.callbacks_.seek_func(s.source_, offset, whence);
    if (result == 0 && whence == SEEK_SET) s.position_ = offset;
    else if (result == 0 && s.callbacks_.tell_func) s.position_ = s.callbacks_.tell_func(s.source_);
    else s.position_ = -1;
    return result;
  }

  static long Tell(void* self) {
    auto& s = *static_cast<TLinkCountingSource*>(self);
    return s.callbacks_.tell_func(s.source_);
  }

  // Finds the pages in bytes read at position_; pages cut by a read are
  // found when the rest follows.
  void Follow(const char* bytes, size_t length) {
    if (position_ < 0) return;
    if (position_ != syncEnd_) {
      ogg_sync_reset(&sync_);
      pageStart_ = position_;
    }
    position_ += static_cast<ogg_int64_t>(length);
    syncEnd_ = position_;
    char* into = ogg_sync_buffer(&sync_, static_cast<long>(length));
    if (!into) {
      position_ = -1;
      return;
    }
    std::memcpy(into, bytes, length);
    ogg_sync_wrote(&sync_, static_cast<long>(length));
    ogg_page page;
    for (long skipped; (skipped = ogg_sync_pageseek(&sync_, &page)) != 0;) {
      if (skipped > 0 && ogg_page_bos(&page)) streamStarts_.insert(pageStart_);
      pageStart_ += skipped > 0 ? skipped : -skipped;
    }
    refused_ = streamStarts_.size() > kMaxLinks;
  }

  void* source_;
  ov_callbacks callbacks_;
  ogg_sync_state sync_;
  ogg_int64_t position_ = 0;  // of the next byte read; -1 when not known
  ogg_int64_t syncEnd_ = -1;  // position just after the bytes in sync_
  ogg_int64_t pageStart_ = 0; // position of the first byte in sync_ not yet a page
  std::set<ogg_int64_t> streamStarts_;
  bool refused_ = false;
};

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
  TLinkCountingSource counting(datasource, callbacks);
  return Opened(vf, counting.Opening(vf, [&] {
    return ov_open_callbacks(&counting, vf, initial, ibytes, counting.Callbacks());
  }));
}
WU_EXPORT int wu_ov_test_callbacks(void* datasource, OggVorbis_File* vf, const char* initial, long ibytes,
                                   ov_callbacks callbacks) {
  TLinkCountingSource counting(datasource, callbacks);
  return counting.Opening(vf, [&] {
    return ov_test_callbacks(&counting, vf, initial, ibytes, counting.Callbacks());
  });
}
WU_EXPORT int wu_ov_test_open(OggVorbis_File* vf) {
  if (!vf || vf->ready_state != PARTOPEN) return ov_test_open(vf);
  TLinkCountingSource counting(vf->datasource, vf->callbacks);
  vf->datasource = &counting;
  vf->callbacks = counting.Callbacks();
  return Opened(vf, counting.Opening(vf, [&] { return ov_test_open(vf); }));
}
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
