#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vel::test {

// One picture of a ".m" file. JPEG types (0, 1, 2) take their JPEG files;
// raw types take width, height and one word per pixel: 0x00RRGGBB (16),
// 0xAARRGGBB (17) or the stored 16-bit value (18: 5-6-5, 19: 4-4-4-4).
struct TMotionPicture {
  int32_t type = 16;
  std::vector<uint8_t> jpeg{};      // types 0, 1 and the colour part of 2
  std::vector<uint8_t> alphaJpeg{}; // type 2
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels{};
};

// A frame shows its own picture, or refers to the record of an earlier or
// later frame (which may refer on).
struct TMotionFrameSpec {
  int32_t pictureId = 0;
  std::optional<int32_t> referenceFrame{};
  TMotionPicture picture{};
};

struct TMotionMovieSpec {
  int32_t duration = 1000;
  std::vector<TMotionFrameSpec> frames;
  std::vector<uint8_t> sound;
  int32_t indexStep = 0; // index every indexStep-th frame; 0: no index
  // Damage for failure tests: a frame count other than the number of frames,
  // raw index entries (frame, offset), raw reference deltas by frame.
  std::optional<int32_t> frameCount;
  std::optional<std::vector<std::pair<int32_t, int32_t>>> index;
  std::vector<std::pair<int32_t, int32_t>> referenceDeltas;
};

// A ".m" motion movie file.
std::vector<uint8_t> MakeMotionMovie(const TMotionMovieSpec& spec);

} // namespace vel::test
