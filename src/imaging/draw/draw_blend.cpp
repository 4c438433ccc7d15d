/*
 * Copies or blends a rectangle of this picture into another picture. The rectangle is clipped
 * against both pictures and limited to a window of destination rows. It is then drawn one row at a
 * time in whole pixel pairs, by a plain memory move or by a blend kernel chosen once from the mode
 * and colour stage. Draw is DrawBlend with a neutral colour stage in copy mode.
 */
#include <cstring>

#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_rows.h"
#include "imaging/draw/draw_clipping.h"
#include "imaging/draw/row_window.h"

namespace vel {

void TARGB8888::Draw(TARGB8888* destination, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) const {
  if (!destination) return;
  // The row window is the whole destination, however tall.
  DrawBlend(destination, x, y, left, top, right, bottom, 0, 0xFFFFFF, 255, bmCopy, 0, destination->GetHeight());
}

void TARGB8888::DrawBlend(TARGB8888* destination, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint32_t addColour, uint32_t mulColour, int32_t opacity, int32_t mode,
                          int32_t rowMin, int32_t rowMax) const {
  if (Empty() || opacity == 0 || !destination || destination->Empty()) return;
  TPixelStore& dst = *destination->Store();
  TDrawRect r{x, y, left, top, right, bottom};
  if (!ClipDrawRect(r, current_->width, current_->height, dst.width, dst.height)) return;
  // Only whole pairs are drawn: a clipped width of 7 gives 3 pairs, or 6 pixels, and a width of 1
  // draws nothing.
  int32_t pairs = r.Width() / 2;
  if (pairs < 1) return;
  TRowWindow rows(r.y, r.Height(), rowMin, rowMax);
  if (rows.Empty()) return;

  int32_t modeByte = mode & 255;
  // Normal blending of a picture with no alpha at full opacity gives the same pixels as a copy, so
  // it takes the copy path.
  if (modeByte == bmNormal && !HasAlpha() && opacity == 255) modeByte = bmCopy;
  TSourceStage stage(addColour, mulColour, opacity);
  bool plainCopy = modeByte == bmCopy && !stage.Multiplies() && !stage.Adds();
  int32_t kernel = BlendKernelForMode(modeByte);

  for (int32_t i = rows.first; i < rows.end; ++i) {
    // Rows that the interlace setting leaves out are skipped; the test takes the destination row
    // in 64 bits.
    if (!InterlaceWritesRow(int64_t(r.y) + i)) continue;
    const uint32_t* s = current_->Row(r.top + i) + r.left;
    uint32_t* d = dst.Row(r.y + i) + r.x;
    if (plainCopy) std::memmove(d, s, size_t(pairs) * 2 * sizeof(uint32_t));
    else BlendPairs(kernel, stage, s, d, pairs);
  }
}

} // namespace vel
