#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

// One loop of an Ogg stream: on reaching `end` playback continues at `start`
// (seconds), `count` times (-1: always).
struct TOggLoop {
  float start = 0;
  float end = 0;
  int32_t count = 0;
  bool operator==(const TOggLoop&) const = default;
};
constexpr int kOggLoopSlots = 16;
using TOggLoopTable = std::array<TOggLoop, kOggLoopSlots>;

// Loops from the lines of a stream's "COMMENT" (Shift-JIS):
// "*looptime, slot, start, end, count" in seconds and
// "*loopsample, slot, start, end, count" in sample frames at `rate`.
// Fields are split as every text format splits them; slots outside 0..15 are
// ignored, later lines replace earlier ones.
TOggLoopTable ParseLoopTags(const std::vector<std::string>& lines, uint32_t rate);

} // namespace vel
