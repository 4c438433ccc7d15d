// velmovie: writes the sample game's opening movie with FFmpeg's encoders.
//
//   velmovie <opening.mkv>
//
// Three seconds at 25 pictures a second, 320 x 240 (the game shows it full
// screen): bands of colour drift across a dark blue ground while a bright
// disc crosses from left to right, and a 523 Hz tone (C5) plays throughout.
// MPEG-4 pictures and 16-bit stereo sound in a Matroska file.

#include "support/movie_writer.h"
#include "../output_folder.h"
#include "../tool_arguments.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 25;
constexpr int kFrames = 75;

uint32_t Pixel(int frame, int x, int y) {
  const int discX = 40 + frame * (kWidth - 80) / (kFrames - 1);
  const int dx = x - discX;
  const int dy = y - kHeight / 2;
  if (dx * dx + dy * dy < 30 * 30) return 0xFFF0C0;
  const double phase = (x + frame * 4) / 40.0;
  const auto red = static_cast<uint32_t>(96 + 80 * std::sin(phase));
  const auto green = static_cast<uint32_t>(64 + 48 * std::sin(phase + 2.0 + y / 60.0));
  return red << 16 | green << 8 | 0x60;
}

} // namespace

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(
      argc, argv,
      "usage: velmovie <opening.mkv>\n"
      "Writes the sample game's opening movie: three seconds of 320 x 240 pictures and a tone, in Matroska.\n",
      {1});
  const std::string& output = arguments.names[0];
  vel::test::TMovieSpec spec;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.fps = kFps;
  spec.frames = kFrames;
  spec.videoCodec = "mpeg4";
  spec.toneHz = 523.25;
  spec.toneAmplitude = 6000;
  spec.pixel = Pixel;
  vel::tool::MakeFolderOf(output);
  if (!vel::test::WriteMovie(output, spec)) {
    std::fprintf(stderr, "velmovie: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
