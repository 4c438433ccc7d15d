// velmusic: writes the sample game's sounds, synthesised and encoded as Ogg
// Vorbis (44100 Hz stereo).
//
//   velmusic <music.ogg> <voice.ogg>
//
// The music is a four-second tune of eight half-second notes, each a sine with
// soft edges, the right channel a little quieter than the left. Its comment
// asks for an endless loop from the third note back after the last one
// ("*looptime,0,1.0,4.0"), so the opening plays once and the rest repeats.
// The voice is a speaker's line of five hummed syllables, 1.2 seconds, once.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>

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

// Five syllables of 0.2 s with short gaps: a voiced tone with a gliding
// pitch and two overtones, the same on both channels.
constexpr double kVoiceSeconds = 1.2;
constexpr std::array<double, 5> kSyllables = {220.0, 247.0, 208.0, 262.0, 196.0};

float VoiceSample(uint32_t frame, int) {
  const double t = static_cast<double>(frame) / kRate;
  const auto syllable = static_cast<size_t>(t / 0.24);
  const double local = t - syllable * 0.24;
  if (syllable >= kSyllables.size() || local > 0.2) return 0.0f;
  const double envelope = std::sin(M_PI * local / 0.2);
  const double pitch = kSyllables[syllable] * (1.0 + 0.08 * local / 0.2);
  const double phase = 2 * M_PI * pitch * local;
  return static_cast<float>(0.3 * envelope * (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase)));
}

void WritePage(std::ofstream& out, const ogg_page& page) {
  out.write(reinterpret_cast<const char*>(page.header), page.header_len);
  out.write(reinterpret_cast<const char*>(page.body), page.body_len);
}

// Encodes `seconds` of the sample function; `loop` (may be empty) is the loop comment.
bool WriteOgg(const char* path, double seconds, const std::function<float(uint32_t, int)>& sample,
              const char* title, const char* loop) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title);
  if (*loop) vorbis_comment_add_tag(&vc, "COMMENT", loop);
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

  const auto total = static_cast<uint32_t>(seconds * kRate);
  uint32_t written = 0;
  bool ended = false;
  while (!ended) {
    const uint32_t n = std::min<uint32_t>(1024, total - written);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (uint32_t i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c) buffer[c][i] = sample(written + i, c);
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
  return bool(out);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmusic <music.ogg> <voice.ogg>\n");
    return 2;
  }
  if (!WriteOgg(argv[1], kNotes.size() * kNoteSeconds, Sample, "Vel demo theme", "*looptime,0,1.0,4.0")) {
    std::fprintf(stderr, "velmusic: cannot write %s\n", argv[1]);
    return 1;
  }
  if (!WriteOgg(argv[2], kVoiceSeconds, VoiceSample, "Vel demo voice", "")) {
    std::fprintf(stderr, "velmusic: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
