#pragma once
#include <algorithm>
#include <cstdint>

#include "imaging/draw/interlace.h"

namespace vel {

// The rows i (0 .. height - 1, counted from destination row y) that a draw
// visits: those inside the row window rowMin <= y + i < rowMax.
struct TRowWindow {
  int32_t first = 0;
  int32_t end = 0;

  TRowWindow(int32_t y, int32_t height, int32_t rowMin = INT32_MIN, int32_t rowMax = INT32_MAX)
      : first(int32_t(std::max<int64_t>(0, int64_t(rowMin) - y))),
        end(int32_t(std::min<int64_t>(height, int64_t(rowMax) - y))) {}

  bool Empty() const { return end <= first; }
};

// Whether destination row y is written under the interlace rule.
inline bool InterlaceWritesRow(int64_t y) { return !InterlaceFlag || (y & 1) == InterlacePhase(); }

} // namespace vel
