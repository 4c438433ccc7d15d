/*
 * Fills rectangles of this image with a colour, either written directly or through a blend kernel.
 * FillRect is FillRectBlend in copy mode over every row. FillRectAdd builds the colour first.
 * FillRectMode blends this image's pixels into image B instead. ShiftWithFill moves the picture by
 * dx, dy and fills the part that is left bare.
 */
#include <algorithm>

#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_rows.h"
#include "imaging/draw/draw_clipping.h"
#include "imaging/draw/row_window.h"

namespace vel {

void TARGB8888::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  // The row window is the whole image, however tall.
  FillRectBlend(x1, y1, x2, y2, colour, bmCopy, 0, GetHeight());
}

void TARGB8888::FillRectBlend(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t mode,
                              int32_t rowMin, int32_t rowMax) {
  if (Empty()) return;
  int32_t modeByte = mode & 255;
  // Outside copy mode, a colour with alpha 0 would change nothing, so the call returns early.
  if (modeByte != bmCopy && (colour >> 24) == 0) return;
  TRect r{x1, y1, x2, y2};
  if (!ClipRect(r, current_->width, current_->height)) return;
  // The width is taken in pairs, so an odd last column is not filled.
  int32_t pairs = (r.x2 - r.x1) / 2;
  if (pairs < 1 || r.y2 - r.y1 < 1) return;
  TRowWindow rows(r.y1, r.y2 - r.y1, rowMin, rowMax);
  if (rows.Empty()) return;
  // Normal mode with a fully opaque colour is the same as copy, which goes to std::fill_n instead
  // of a kernel.
  if (modeByte == bmNormal && (colour >> 24) == 255) modeByte = bmCopy;
  int32_t kernel = BlendKernelForMode(modeByte);

  for (int32_t i = rows.first; i < rows.end; ++i) {
    if (!InterlaceWritesRow(int64_t(r.y1) + i)) continue;
    uint32_t* d = current_->Row(r.y1 + i) + r.x1;
    if (modeByte == bmCopy) std::fill_n(d, size_t(pairs) * 2, colour);
    else FillPairs(kernel, colour, d, d, pairs);
  }
}

void TARGB8888::FillRectAdd(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t addColour,
                            int32_t alpha, int32_t mode, int32_t rowMin, int32_t rowMax) {
  // The RGB channels are added with saturation; the result's alpha is replaced by the low 8 bits
  // of alpha.
  uint32_t c = (AddColorSaturate(colour, addColour) & 0xFFFFFFu) | (uint32_t(alpha) << 24);
  FillRectBlend(x1, y1, x2, y2, c, mode, rowMin, rowMax);
}

void TARGB8888::FillRectMode(TARGB8888* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                             int32_t mode) const {
  if (Empty() || !b || b->Empty()) return;
  TRect r{x1, y1, x2, y2};
  if (!ClipRect(r, current_->width, current_->height)) return;
  // B receives the same rectangle, so it is held to B's size as well.
  r.x2 = std::min(r.x2, b->GetWidth());
  r.y2 = std::min(r.y2, b->GetHeight());
  int32_t pairs = (r.x2 - r.x1) / 2;
  if (pairs < 1 || r.y2 - r.y1 < 1) return;
  int32_t modeByte = mode & 255;
  if (modeByte == bmNormal && (colour >> 24) == 255) modeByte = bmCopy;
  int32_t kernel = BlendKernelForMode(modeByte);
  TPixelStore& out = *b->Store();

  for (int32_t y = r.y1; y < r.y2; ++y) {
    if (!InterlaceWritesRow(y)) continue;
    // Reads this image's row and writes B's row at the same position.
    FillPairs(kernel, colour, current_->Row(y) + r.x1, out.Row(y) + r.x1, pairs);
  }
}

void TARGB8888::ShiftWithFill(int32_t dx, int32_t dy, uint32_t colour) {
  if (Empty()) return;
  // The copy keeps the old pixels, because the fill below overwrites this image before the draw
  // reads it.
  TARGB8888 copy;
  copy.Assign(this);
  FillRect(0, 0, GetWidth(), GetHeight(), colour);
  // The old picture is drawn back moved by dx, dy; the uncovered parts keep the fill colour.
  copy.Draw(this, dx, dy, 0, 0, copy.GetWidth(), copy.GetHeight());
}

} // namespace vel
