// velmusic: writes the sample game's music, synthesised and encoded as Ogg
// Vorbis (44100 Hz stereo).
//
//   velmusic <output.ogg>
//
// A four-second tune of eight half-second notes, each a sine with soft edges,
// the right channel a little quieter than the left. Its comment asks for an
// endless loop from the third note back after the last one
// ("*looptime,0,1.0,4.0"), so the opening plays once and the rest repeats.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

constexpr long kRate = 44100;
constexpr double kNoteSeconds = 0.5;
// C major rising, with the leading note last so the loop leads back in.
constexpr std::array<double, 8> kNotes = {261.63, 329.63, 392.00, 440.00, 523.25, 493.88, 440.00, 293.66};
constexpr double kEdgeSeconds = 0.01;

float Sample(uint32_t frame, int channel) {
  const double t = static_cast<double>(frame) / kRate;
  const auto note = static_cast<size_t>(t / kNoteSeconds);
  const double local = t - note * kNoteSeconds;
  const double edge = std::min({1.0, local / kEdgeSeconds, (kNoteSeconds - local) / kEdgeSeconds});
  const double level = channel == 0 ? 0.35 : 0.28;
  return static_cast<float>(level * edge * std::sin(2 * M_PI * kNotes[note] * local));
}

void WritePage(std::ofstream& out, const ogg_page& page) {
  out.write(reinterpret_cast<const char*>(page.header), page.header_len);
  out.write(reinterpret_cast<const char*>(page.body), page.body_len);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmusic <output.ogg>\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "velmusic: cannot write %s\n", argv[1]);
    return 1;
  }
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.4f) != 0) {
    std::fprintf(stderr, "velmusic: encoder set-up failed\n");
    return 1;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Vel demo theme");
  vorbis_comment_add_tag(&vc, "COMMENT", "*looptime,0,1.0,4.0");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x7E1);

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&vd, &vc, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &commentHeader);
  ogg_stream_packetin(&os, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) WritePage(out, page);

  const auto total = static_cast<uint32_t>(kNotes.size() * kNoteSeconds * kRate);
  uint32_t written = 0;
  bool ended = false;
  while (!ended) {
    const uint32_t n = std::min<uint32_t>(1024, total - written);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (uint32_t i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c) buffer[c][i] = Sample(written + i, c);
      written += n;
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (!ended && ogg_stream_pageout(&os, &page)) {
          WritePage(out, page);
          ended = ogg_page_eos(&page) != 0;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  out.close();
  if (!out) {
    std::fprintf(stderr, "velmusic: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
