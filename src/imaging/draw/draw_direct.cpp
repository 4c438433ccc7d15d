/*
 * Combines pictures row by row inside one clipped rectangle. DrawDirect reads this picture and
 * picture B at the same source position and writes through DirectPixels to C. AverageInto passes
 * this picture's rows with the destination's to AveragePixels. Both draw whole pixel pairs only
 * and skip rows that interlacing leaves out.
 */
#include <algorithm>

#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_rows.h"
#include "imaging/draw/draw_clipping.h"
#include "imaging/draw/row_window.h"

namespace vel {

void TARGB8888::DrawDirect(TARGB8888* c, const TARGB8888* b, int32_t x, int32_t y, int32_t left, int32_t top,
                           int32_t right, int32_t bottom, int32_t alpha) const {
  if (Empty() || !c || c->Empty() || !b || b->Empty()) return;
  TPixelStore& out = *c->Store();
  const TPixelStore& other = *b->Store();
  TDrawRect r{x, y, left, top, right, bottom};
  if (!ClipDrawRect(r, current_->width, current_->height, out.width, out.height)) return;
  // B is read at the source position: the rectangle is held to B's size.
  int32_t width = std::min(r.Width(), other.width - r.left);
  // When B is narrower than the source left edge, the width goes negative and the size check below
  // returns.
  int32_t height = std::min(r.Height(), other.height - r.top);
  int32_t pixels = width / 2 * 2;
  if (pixels < 2 || height < 1) return;
  // Alpha is clamped to 0..255, inverted and halved: 255 gives 0, 0 gives 127, and 128 gives 63.
  int32_t w = (255 - std::clamp(alpha, 0, 255)) >> 1;

  for (int32_t j = 0; j < height; ++j) {
    if (!InterlaceWritesRow(int64_t(r.y) + j)) continue;
    const uint32_t* a = current_->Row(r.top + j) + r.left;
    const uint32_t* bRow = other.Row(r.top + j) + r.left;
    uint32_t* cRow = out.Row(r.y + j) + r.x;
    DirectPixels(a, bRow, cRow, pixels, w);
  }
}

void TARGB8888::AverageInto(TARGB8888* destination, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                            int32_t bottom) const {
  if (Empty() || !destination || destination->Empty()) return;
  TPixelStore& dst = *destination->Store();
  TDrawRect r{x, y, left, top, right, bottom};
  if (!ClipDrawRect(r, current_->width, current_->height, dst.width, dst.height)) return;
  // The count is rounded down to an even number: a clipped width of 5 covers 4 pixels.
  int32_t pixels = r.Width() / 2 * 2;
  if (pixels < 2) return;

  for (int32_t j = 0; j < r.Height(); ++j) {
    if (!InterlaceWritesRow(int64_t(r.y) + j)) continue;
    const uint32_t* s = current_->Row(r.top + j) + r.left;
    uint32_t* d = dst.Row(r.y + j) + r.x;
    AveragePixels(s, d, pixels);
  }
}

} // namespace vel
