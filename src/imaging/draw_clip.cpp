/*
 * Clips a source rectangle and its destination position to both images, working in 64 bits.
 * Negative source edges move x, y forward by the same amount; negative destination positions move
 * the source edges. For example, left -5 with x 10 gives left 0 and x 15.
 */
#include "imaging/draw_clip.h"

#include <algorithm>
#include <utility>

namespace vel {

std::optional<TClippedDraw> ClipDraw(int32_t left32, int32_t top32, int32_t right32, int32_t bottom32, int32_t x32,
                                     int32_t y32, int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth,
                                     int32_t destHeight) {
  // 64-bit throughout, so that far-away positions cannot overflow.
  int64_t left = left32, top = top32, right = right32, bottom = bottom32, x = x32, y = y32;
  const int64_t sw = sourceWidth, sh = sourceHeight, dw = destWidth, dh = destHeight;

  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return std::nullopt;
  // A rectangle entirely outside the source gives nothing; an edge exactly on the border is caught
  // by the width check at the end.
  if (left > sw || top > sh || right < 0 || bottom < 0) return std::nullopt;

  if (left < 0) {
    x -= left;
    left = 0;
  }
  if (top < 0) {
    y -= top;
    top = 0;
  }
  right = std::min(right, sw);
  bottom = std::min(bottom, sh);

  if (x > dw || y > dh || x + right - left < 0 || y + bottom - top < 0) return std::nullopt;
  if (x < 0) {
    left -= x;
    x = 0;
  }
  if (y < 0) {
    top -= y;
    y = 0;
  }
  // Right and bottom are pulled in by however far the draw runs past the destination.
  if (x + right - left > dw) right -= x + right - left - dw;
  if (y + bottom - top > dh) bottom -= y + bottom - top - dh;
  if (right - left < 1 || bottom - top < 1) return std::nullopt;

  return TClippedDraw{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom), int32_t(x), int32_t(y)};
}

} // namespace vel
