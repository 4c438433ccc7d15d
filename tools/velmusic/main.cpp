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

#include "support/ogg_fixture.h"
#include "../output_folder.h"
#include "../tool_arguments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRate = 44100;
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

// Encodes `seconds` of the sample function with the comments into the file.
bool WriteOgg(const char* path, double seconds, float (*sample)(uint32_t, int), std::vector<std::string> comments) {
  vel::test::TOggSpec spec;
  spec.frames = static_cast<uint32_t>(seconds * kRate);
  spec.comments = std::move(comments);
  spec.sample = sample;
  const std::string bytes = vel::test::MakeOgg(spec);
  vel::tool::MakeFolderOf(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

} // namespace

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(
      argc, argv,
      "usage: velmusic <music.ogg> <voice.ogg>\n"
      "Writes the sample game's looping theme and its voiced line as Ogg Vorbis.\n",
      {2});
  const std::string& music = arguments.names[0];
  const std::string& voice = arguments.names[1];
  if (!WriteOgg(music.c_str(), kNotes.size() * kNoteSeconds, Sample,
                {"TITLE=Vel demo theme", "COMMENT=*looptime,0,1.0,4.0"})) {
    std::fprintf(stderr, "velmusic: cannot write %s\n", music.c_str());
    return 1;
  }
  if (!WriteOgg(voice.c_str(), kVoiceSeconds, VoiceSample, {"TITLE=Vel demo voice"})) {
    std::fprintf(stderr, "velmusic: cannot write %s\n", voice.c_str());
    return 1;
  }
  return 0;
}
