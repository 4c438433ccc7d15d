/*
 * Builds Ogg Vorbis test files in memory with libvorbisenc and libogg, edits the raw pages of such
 * files, and reads their audio back for comparison. MakeLink encodes one logical stream, and
 * MakeOgg and MakeChainedOgg concatenate such streams. RepeatLink and WithLastGranule patch page
 * headers in place and then recompute each page's CRC. The Memory* callbacks let libvorbisfile
 * read a string through a TOggMemorySource cursor, which DecodeOggReference uses to get reference
 * PCM.
 */
#include "support/ogg_fixture.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vel::test {

namespace {

// libogg keeps a page's header and body in separate buffers; appending both in that order gives
// the page's bytes as they appear in a file.
void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), page.header_len);
  out.append(reinterpret_cast<const char*>(page.body), page.body_len);
}

// t is frame / 44100 in seconds; the phase 2π(220 + 40t)t climbs in pitch, and channel c is
// shifted by c radians; amplitude 0.4 stays inside -1..1. Example: frame 44100 gives t = 1 and a
// phase of 2π·260 + c.
float DefaultSample(uint32_t frame, int channel) {
  const double t = frame / 44100.0;
  return static_cast<float>(0.4 * std::sin(2 * M_PI * (220 + 40 * t) * t + channel));
}

size_t MemoryRead(void* buffer, size_t size, size_t count, void* source) {
  auto* file = static_cast<TOggMemorySource*>(source);
  // Clamps the request to the bytes left, so at the end it returns 0, which libvorbisfile reads as
  // end of file; the result counts bytes, not items of `size`.
  const size_t n = std::min(size * count, file->bytes.size() - file->position);
  std::memcpy(buffer, file->bytes.data() + file->position, n);
  file->position += n;
  return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* file = static_cast<TOggMemorySource*>(source);
  // SEEK_END measures from the end of the bytes.
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->bytes.size();
  // A target before the start or past the end returns -1 and leaves the position unchanged.
  if (base + offset < 0 || base + offset > static_cast<int64_t>(file->bytes.size())) return -1;
  file->position = static_cast<size_t>(base + offset);
  return 0;
}

long MemoryTell(void* source) { return static_cast<long>(static_cast<TOggMemorySource*>(source)->position); }

// One logical stream with its own serial number.
std::string MakeLink(const TOggSpec& spec, int serial) {
  const auto sample = spec.sample ? spec.sample : DefaultSample;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, spec.channels, static_cast<long>(spec.rate), 0.3f) != 0)
    throw std::runtime_error("vorbis_encode_init_vbr failed");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const std::string& comment : spec.comments) vorbis_comment_add(&vc, comment.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  std::string out;
  ogg_packet header, commentHeader, codeHeader;
  // The three header packets are flushed onto pages of their own before any audio, so audio data
  // starts on a fresh page.
  vorbis_analysis_headerout(&vd, &vc, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &commentHeader);
  ogg_stream_packetin(&os, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);

  uint32_t written = 0;
  bool ended = false;
  while (!ended) {
    // Feeds at most 1024 frames per pass. Example: 2500 frames go in as 1024, 1024, 452 and then
    // 0.
    const uint32_t n = std::min<uint32_t>(1024, spec.frames - written);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (uint32_t i = 0; i < n; ++i)
        for (int c = 0; c < spec.channels; ++c) buffer[c][i] = sample(written + i, c);
    }
    // Passing 0 frames tells the encoder the input has ended, so it releases its last blocks;
    // `ended` stops the loop after that pass.
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    written += n;
    ended = n == 0;
    // Drains every ready block and every packet; pageout only yields full pages, and the flush
    // after the loop writes the partial last one.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) AppendPage(out, page);
      }
    }
  }
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

} // namespace

// Uses the same serial as the first link of a chain and the first copy of RepeatLink.
std::string MakeOgg(const TOggSpec& spec) { return MakeLink(spec, 0x5E1); }

std::string MakeChainedOgg(const std::vector<TOggSpec>& links) {
  std::string out;
  // Serials count up by link index, so no two links share one.
  for (size_t i = 0; i < links.size(); ++i) out += MakeLink(links[i], 0x5E1 + static_cast<int>(i));
  return out;
}

std::string RepeatLink(const std::string& link, size_t copies) {
  std::string out;
  out.reserve(link.size() * copies);
  for (size_t copy = 0; copy < copies; ++copy) {
    // Walks the pages: a 27-byte fixed header whose byte 26 is the segment count, then that many
    // lacing values that sum to the body length. Example: lacing values 255, 255, 10 give a header
    // of 30 bytes and a body of 520. Trailing bytes too short for a header are not copied.
    for (size_t at = 0; at + 27 <= link.size();) {
      const auto* in = reinterpret_cast<const unsigned char*>(link.data() + at);
      const long headerLength = 27 + in[26];
      long bodyLength = 0;
      for (int i = 0; i < in[26]; ++i) bodyLength += in[27 + i];
      const size_t start = out.size();
      out.append(link, at, static_cast<size_t>(headerLength + bodyLength));
      at += static_cast<size_t>(headerLength + bodyLength);
      auto* page = reinterpret_cast<unsigned char*>(out.data() + start);
      const uint32_t serial = 0x5E1 + static_cast<uint32_t>(copy);
      // The serial sits in bytes 14..17, little-endian; copy k gets 0x5E1 + k.
      for (int i = 0; i < 4; ++i) page[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
      ogg_page og{page, headerLength, page + headerLength, bodyLength};
      // Recomputes the CRC over the patched copy inside `out`.
      ogg_page_checksum_set(&og);
    }
  }
  return out;
}

std::string WithLastGranule(std::string file, int64_t granule) {
  size_t last = std::string::npos;
  for (size_t at = 0; at + 27 <= file.size();) {
    const auto* page = reinterpret_cast<const unsigned char*>(file.data() + at);
    size_t length = 27 + page[26];
    for (int i = 0; i < page[26]; ++i) length += page[27 + i];
    last = at;
    at += length;
  }
  // When the file holds no whole page header, it comes back unchanged.
  if (last == std::string::npos) return file;
  auto* page = reinterpret_cast<unsigned char*>(file.data() + last);
  // The granule position sits in bytes 6..13, little-endian; a negative value is stored in two's
  // complement.
  for (int i = 0; i < 8; ++i) page[6 + i] = static_cast<unsigned char>(static_cast<uint64_t>(granule) >> (8 * i));
  const long headerLength = 27 + page[26];
  long bodyLength = 0;
  for (int i = 0; i < page[26]; ++i) bodyLength += page[27 + i];
  ogg_page og{page, headerLength, page + headerLength, bodyLength};
  ogg_page_checksum_set(&og);
  return file;
}

// Has no close callback, so libvorbisfile never closes the source; the caller keeps ownership of
// the string.
ov_callbacks OggMemoryCallbacks() { return {MemoryRead, MemorySeek, nullptr, MemoryTell}; }

std::vector<int16_t> DecodeOggReference(const std::string& ogg) {
  TOggMemorySource file{ogg};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, OggMemoryCallbacks()) < 0) throw std::runtime_error("not Ogg Vorbis");
  std::vector<int16_t> samples;
  char buffer[4096];
  int bitstream = 0;
  // The arguments ask for little-endian, 16-bit, signed samples; ov_read returns a byte count, and
  // the loop stops at 0 (end) or on a negative error.
  for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream)) > 0;) {
    const size_t at = samples.size();
    samples.resize(at + static_cast<size_t>(got) / 2);
    std::memcpy(samples.data() + at, buffer, static_cast<size_t>(got));
  }
  ov_clear(&vf);
  return samples;
}

std::vector<int16_t> ReadWavSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // Only the RIFF tag and the length are checked; the samples are taken from byte 44 onward
  // without reading the fmt or data chunks, and an odd trailing byte is dropped.
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) throw std::runtime_error("not a WAV file");
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

} // namespace vel::test
