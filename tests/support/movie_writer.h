#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vel::test {

// A movie made with FFmpeg's encoders: generated pictures and, optionally, a
// stereo tone.
struct TMovieSpec {
  int width = 64;
  int height = 48;
  int fps = 25;
  int frames = 25;
  // "ffv1" keeps every pixel exactly (pictures stored as BGR); "mpeg4" is lossy.
  std::string videoCodec = "ffv1";
  std::string container = "matroska";
  bool sound = true;
  double toneHz = 440.0;
  int toneAmplitude = 8000;
  // Written through an output that cannot seek back, so the container holds no
  // length (and no index).
  bool streamed = false;
  // 0xRRGGBB of the pixel (x, y) of picture `frame`; default: a grey per frame.
  std::function<uint32_t(int frame, int x, int y)> pixel;
};

// Writes the movie; false when an encoder, the container or the file fails.
bool WriteMovie(const std::filesystem::path& path, const TMovieSpec& spec);

} // namespace vel::test
