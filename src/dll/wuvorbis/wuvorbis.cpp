// The Ogg Vorbis decoder behind "DLL\wuvorbis.dll": every vorbisfile entry under
// the prefix "wu_", forwarded to libvorbisfile. Comments stay UTF-8, as in the
// file; the engine converts them.
#include "devices/wuvorbis_api.h"

#include <ogg/ogg.h>

#include <set>

#define WU_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The most links a chained file may hold. Music has a handful; libvorbisfile
// reads the headers of every link when it opens a file and every link is set
// up on trial below, so a file with more is refused before it is opened.
constexpr int kMaxLinks = 64;

int FirstHeadersCheck(void* source, const ov_callbacks& callbacks);

// Finds the links of a seekable file as libvorbisfile's open does, by
// bisection over the serial numbers of its pages, but reading only pages, and
// stops once there are more than kMaxLinks; the headers of every later link
// are tried as the first link's are. Refusing before the open matters:
// libvorbisfile's open, failing deep inside a chain, leaks what it had read of
// the links before and the serial numbers of the link that failed.
class TChainScan {
public:
  TChainScan(void* source, const ov_callbacks& callbacks) : source_(source), callbacks_(callbacks) {
    ogg_sync_init(&sync_);
  }
  ~TChainScan() { ogg_sync_clear(&sync_); }
  TChainScan(const TChainScan&) = delete;
  TChainScan& operator=(const TChainScan&) = delete;

  // OV_EIMPL when the file has more than kMaxLinks links, the refusal of a
  // later link's headers, else 0; the source is left where it was.
  int Check() {
    if (!callbacks_.seek_func || !callbacks_.tell_func) return 0;
    const long start = callbacks_.tell_func(source_);
    if (start < 0) return 0;
    const int refusal = Scan();
    callbacks_.seek_func(source_, start, SEEK_SET);
    return refusal;
  }

private:
  struct TPage {
    ogg_int64_t offset = 0;
    ogg_int64_t end = 0;
    long serial = 0;
    bool bos = false;
  };
  static constexpr long kReadSize = 4096;
  static constexpr ogg_int64_t kBisectChunk = 65536;

  int Scan() {
    if (callbacks_.seek_func(source_, 0, SEEK_END) != 0) return 0;
    size_ = callbacks_.tell_func(source_);
    TPage last;
    if (size_ <= 0 || !LastPage(last)) return 0;
    std::set<long> serials;
    ogg_int64_t searched = 0;
    if (!LinkStart(0, serials, searched)) return 0;
    for (int links = 1; !serials.contains(last.serial); ++links) {
      // The first page past `searched` of a stream not in this link.
      ogg_int64_t low = searched;
      ogg_int64_t high = size_;
      ogg_int64_t next = size_;
      while (low < high) {
        const ogg_int64_t bisect = high - low < kBisectChunk ? low : low + (high - low) / 2;
        TPage page;
        const bool found = PageAtOrAfter(bisect, page);
        if (found && serials.contains(page.serial)) {
          low = page.end;
        } else {
          high = bisect;
          if (found) next = page.offset;
        }
      }
      if (next >= size_ || next < searched) return 0;
      if (links == kMaxLinks) return OV_EIMPL;
      if (callbacks_.seek_func(source_, next, SEEK_SET) != 0) return 0;
      if (const int refusal = FirstHeadersCheck(source_, callbacks_)) return refusal;
      if (!LinkStart(next, serials, searched)) return 0;
    }
    return 0;
  }

  // The serial numbers of the beginning-of-stream pages at `offset`, and
  // where the pages after them start; false when no such page is there.
  bool LinkStart(ogg_int64_t offset, std::set<long>& serials, ogg_int64_t& after) {
    serials.clear();
    TPage page;
    for (after = offset; PageAtOrAfter(after, page) && page.bos; after = page.end) serials.insert(page.serial);
    return !serials.empty();
  }

  // The first whole page that starts at or after `offset`.
  bool PageAtOrAfter(ogg_int64_t offset, TPage& page) {
    page = {};
    if (callbacks_.seek_func(source_, offset, SEEK_SET) != 0) return false;
    ogg_sync_reset(&sync_);
    ogg_int64_t at = offset;
    for (;;) {
      ogg_page og;
      const long result = ogg_sync_pageseek(&sync_, &og);
      if (result > 0) {
        page = {at, at + result, ogg_page_serialno(&og), ogg_page_bos(&og) != 0};
        return true;
      }
      if (result < 0) {
        at -= result;
        continue;
      }
      char* buffer = ogg_sync_buffer(&sync_, kReadSize);
      const size_t got = buffer ? callbacks_.read_func(buffer, 1, kReadSize, source_) : 0;
      if (got == 0) return false;
      ogg_sync_wrote(&sync_, static_cast<long>(got));
    }
  }

  // The last whole page of the file, looking back from its end a chunk at a time.
  bool LastPage(TPage& last) {
    for (ogg_int64_t chunk = kBisectChunk, end = size_; end > 0; chunk *= 2) {
      const ogg_int64_t begin = end > chunk ? end - chunk : 0;
      bool found = false;
      TPage page;
      for (ogg_int64_t at = begin; at < end && PageAtOrAfter(at, page) && page.offset < end; at = page.end) {
        last = page;
        found = true;
      }
      if (found) return true;
      end = begin;
    }
    return false;
  }

  void* source_;
  ov_callbacks callbacks_;
  ogg_sync_state sync_;
  ogg_int64_t size_ = 0;
};

// libvorbisfile's open loses the serial numbers it has gathered when the
// headers of the first link fail after its first page. The first link's
// headers are therefore read here first, with libvorbis's own header parser:
// a file whose beginning-of-stream pages hold no Vorbis stream, whose Vorbis
// headers libvorbis refuses, or that ends before them is refused without
// libvorbisfile (0: it may open it, else its error). The source is left
// where it was.
int FirstHeadersCheck(void* source, const ov_callbacks& callbacks) {
  if (!callbacks.seek_func || !callbacks.tell_func) return 0;
  const long start = callbacks.tell_func(source);
  if (start < 0) return 0;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  ogg_stream_state stream{};
  bool sawStart = false; // a beginning-of-stream page was read
  bool found = false;    // a stream whose first packet is a Vorbis identification header
  vorbis_info info;
  vorbis_comment comment;
  vorbis_info_init(&info);
  vorbis_comment_init(&comment);
  int headers = 0;
  int refusal = 0;
  const auto take = [&](ogg_packet& packet) {
    if (vorbis_synthesis_headerin(&info, &comment, &packet) < 0) refusal = OV_EBADHEADER;
    else ++headers;
  };
  while (refusal == 0 && headers < 3) {
    ogg_page page;
    const int result = ogg_sync_pageout(&sync, &page);
    if (result < 0) continue;
    if (result == 0) {
      char* buffer = ogg_sync_buffer(&sync, 4096);
      const size_t got = buffer ? callbacks.read_func(buffer, 1, 4096, source) : 0;
      if (got == 0) {
        if (sawStart) refusal = found ? OV_EBADHEADER : OV_ENOTVORBIS;
        break;
      }
      ogg_sync_wrote(&sync, static_cast<long>(got));
      continue;
    }
    if (!found) {
      if (!ogg_page_bos(&page)) {
        // The first page is libvorbisfile's to judge; past the first pages, no Vorbis stream began.
        if (sawStart) refusal = OV_ENOTVORBIS;
        break;
      }
      sawStart = true;
      ogg_stream_init(&stream, ogg_page_serialno(&page));
      ogg_stream_pagein(&stream, &page);
      ogg_packet packet;
      found = ogg_stream_packetout(&stream, &packet) == 1 && vorbis_synthesis_idheader(&packet);
      if (found) take(packet);
      else ogg_stream_clear(&stream);
      continue;
    }
    if (ogg_page_serialno(&page) != stream.serialno) continue;
    ogg_stream_pagein(&stream, &page);
    ogg_packet packet;
    for (int got; refusal == 0 && headers < 3 && (got = ogg_stream_packetout(&stream, &packet)) != 0;) {
      if (got < 0) refusal = OV_EBADHEADER;
      else take(packet);
    }
  }
  if (found) ogg_stream_clear(&stream);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  ogg_sync_clear(&sync);
  callbacks.seek_func(source, start, SEEK_SET);
  return refusal;
}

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
// refuses a file: cleared without closing its data source. So is one whose
// links libvorbisfile counted past kMaxLinks where the scan did not.
int Opened(OggVorbis_File* vf, int result) {
  if (result != 0) return result;
  const bool tooLong = vf->seekable && vf->links > kMaxLinks;
  if (!tooLong && EveryKnownLinkDecodes(vf)) return 0;
  vf->datasource = nullptr;
  ov_clear(vf);
  return tooLong ? OV_EIMPL : OV_EBADHEADER;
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
  if (const int refusal = TChainScan(datasource, callbacks).Check()) return refusal;
  if (const int refusal = initial ? 0 : FirstHeadersCheck(datasource, callbacks)) return refusal;
  return Opened(vf, ov_open_callbacks(datasource, vf, initial, ibytes, callbacks));
}
WU_EXPORT int wu_ov_test_callbacks(void* datasource, OggVorbis_File* vf, const char* initial, long ibytes,
                                   ov_callbacks callbacks) {
  if (const int refusal = initial ? 0 : FirstHeadersCheck(datasource, callbacks)) return refusal;
  return ov_test_callbacks(datasource, vf, initial, ibytes, callbacks);
}
WU_EXPORT int wu_ov_test_open(OggVorbis_File* vf) {
  if (vf && vf->ready_state == PARTOPEN) {
    if (const int refusal = TChainScan(vf->datasource, vf->callbacks).Check()) {
      vf->datasource = nullptr;
      ov_clear(vf);
      return refusal;
    }
  }
  return Opened(vf, ov_test_open(vf));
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
