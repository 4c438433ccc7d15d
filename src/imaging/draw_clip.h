#pragma once
#include <cstdint>
#include <optional>

namespace vel {

// A source rectangle (right and bottom exclusive) and the destination position
// of its left, top corner, both clipped to the source and destination sizes.
struct TClippedDraw {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t x = 0;
  int32_t y = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// Clips the draw of source rectangle left, top, right, bottom of a
// sourceWidth x sourceHeight picture to position x, y of a destWidth x
// destHeight one. Reversed edges are swapped first. Nothing when no pixel of
// the rectangle lands inside both pictures.
std::optional<TClippedDraw> ClipDraw(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x,
                                     int32_t y, int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth,
                                     int32_t destHeight);

} // namespace vel
