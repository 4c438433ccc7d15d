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

void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), page.header_len);
  out.append(reinterpret_cast<const char*>(page.body), page.body_len);
}

float DefaultSample(uint32_t frame, int channel) {
  const double t = frame / 44100.0;
  return static_cast<float>(0.4 * std::sin(2 * M_PI * (220 + 40 * t) * t + channel));
}

struct TMemoryFile {
  const std::string& bytes;
  size_t position = 0;
};

size_t MemoryRead(void* buffer, size_t size, size_t count, void* source) {
  auto* file = static_cast<TMemoryFile*>(source);
  const size_t n = std::min(size * count, file->bytes.size() - file->position);
  std::memcpy(buffer, file->bytes.data() + file->position, n);
  file->position += n;
  return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* file = static_cast<TMemoryFile*>(source);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->bytes.size();
  if (base + offset < 0 || base + offset > static_cast<int64_t>(file->bytes.size())) return -1;
  file->position = static_cast<size_t>(base + offset);
  return 0;
}

long MemoryTell(void* source) { return static_cast<long>(static_cast<TMemoryFile*>(source)->position); }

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
  vorbis_analysis_headerout(&vd, &vc, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &commentHeader);
  ogg_stream_packetin(&os, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);

  uint32_t written = 0;
  bool ended = false;
  while (!ended) {
    const uint32_t n = std::min<uint32_t>(1024, spec.frames - written);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (uint32_t i = 0; i < n; ++i)
        for (int c = 0; c < spec.channels; ++c) buffer[c][i] = sample(written + i, c);
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    written += n;
    ended = n == 0;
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

std::string MakeOgg(const TOggSpec& spec) { return MakeLink(spec, 0x5E1); }

std::string MakeChainedOgg(const std::vector<TOggSpec>& links) {
  std::string out;
  for (size_t i = 0; i < links.size(); ++i) out += MakeLink(links[i], 0x5E1 + static_cast<int>(i));
  return out;
}

std::vector<int16_t> DecodeOggReference(const std::string& ogg) {
  TMemoryFile file{ogg};
  OggVorbis_File vf;
  const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) < 0) throw std::runtime_error("not Ogg Vorbis");
  std::vector<int16_t> samples;
  char buffer[4096];
  int bitstream = 0;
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
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) throw std::runtime_error("not a WAV file");
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

} // namespace vel::test
