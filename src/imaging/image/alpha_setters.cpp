/*
 * Sets pixel alpha while keeping red, green and blue. SetAlphaRect writes one clamped alpha over a
 * clipped rectangle. SetAlphaFromImage takes each pixel's alpha from the other image's low byte
 * over the area both images cover, starting at the top left.
 */
#include <algorithm>

#include "imaging/image/argb_image.h"
#include "imaging/draw/draw_clipping.h"

namespace vel {

void TARGB8888::SetAlphaRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t alpha) {
  if (Empty()) return;
  uint32_t a = uint32_t(std::clamp(alpha, 0, 255)) << 24;
  TRect r{x1, y1, x2, y2};
  if (!ClipRect(r, current_->width, current_->height)) return;
  // The width is rounded down to whole pairs: 5 pixels write 4, and 1 pixel writes none.
  int32_t pixels = (r.x2 - r.x1) / 2 * 2;
  if (pixels < 2 || r.y2 - r.y1 < 1) return;
  for (int32_t y = r.y1; y < r.y2; ++y) {
    uint32_t* row = current_->Row(y) + r.x1;
    for (int32_t i = 0; i < pixels; ++i) row[i] = (row[i] & 0x00FFFFFFu) | a;
  }
}

void TARGB8888::SetAlphaFromImage(const TARGB8888* other) {
  if (Empty() || !other || other->Empty()) return;
  const TPixelStore& map = *other->Store();
  int32_t width = std::min(current_->width, map.width);
  int32_t height = std::min(current_->height, map.height);
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = current_->Row(y);
    const uint32_t* from = map.Row(y);
    // Shifting by 24 keeps only the other pixel's low byte (its blue), which becomes this pixel's
    // alpha.
    for (int32_t x = 0; x < width; ++x) row[x] = (row[x] & 0x00FFFFFFu) | (from[x] << 24);
  }
}

} // namespace vel
