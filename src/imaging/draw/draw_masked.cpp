/*
 * Draws the source through a mask step. Both methods clip the draw rectangle and cut its width to
 * an even pixel count. For each row that is drawn, they hand a source row, a second input row and
 * an output row to MaskPixels, with a threshold taken from opacity or level. DrawMasked uses the
 * destination row as both the second input and the output. DrawMaskedDirect reads image B at the
 * source position and writes into C at the destination position. Rows are skipped by the row
 * window and the interlace rule.
 */
#include <algorithm>

#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_rows.h"
#include "imaging/draw/draw_clipping.h"
#include "imaging/draw/row_window.h"

namespace vel {

void TARGB8888::DrawMasked(TARGB8888* destination, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, uint32_t, uint32_t, int32_t opacity, int32_t mode, int32_t rowMin,
                           int32_t rowMax) const {
  if (Empty() || opacity == 0 || !destination || destination->Empty()) return;
  TPixelStore& dst = *destination->Store();
  TDrawRect r{x, y, left, top, right, bottom};
  if (!ClipDrawRect(r, current_->width, current_->height, dst.width, dst.height)) return;
  // Rounded down to an even count because rows are handled in pairs: a width of 7 writes 6 pixels
  // and the last column is left alone; a width of 1 gives 0 and nothing is drawn.
  int32_t pixels = r.Width() / 2 * 2;
  if (pixels < 2) return;
  TRowWindow rows(r.y, r.Height(), rowMin, rowMax);
  if (rows.Empty()) return;
  // The mode only decides whether anything is drawn.
  int32_t modeByte = mode & 255;
  // An opaque source at full opacity in normal mode is judged as copy by the range check below.
  if (modeByte == bmNormal && !HasAlpha() && opacity == 255) modeByte = bmCopy;
  if (modeByte < bmCopy || modeByte > bmDarken) return;
  int32_t threshold = MaskThreshold(opacity);

  for (int32_t i = rows.first; i < rows.end; ++i) {
    // The row is summed in 64 bits so r.y + i cannot overflow.
    if (!InterlaceWritesRow(int64_t(r.y) + i)) continue;
    const uint32_t* s = current_->Row(r.top + i) + r.left;
    uint32_t* d = dst.Row(r.y + i) + r.x;
    // d is passed twice because the destination row is both the second input and the output.
    MaskPixels(s, d, d, pixels, threshold);
  }
}

void TARGB8888::DrawMaskedDirect(TARGB8888* c, const TARGB8888* b, int32_t x, int32_t y, int32_t left,
                                 int32_t top, int32_t right, int32_t bottom, int32_t level) const {
  if (Empty() || !c || c->Empty() || !b || b->Empty() || level < 1) return;
  TPixelStore& out = *c->Store();
  const TPixelStore& other = *b->Store();
  TDrawRect r{x, y, left, top, right, bottom};
  if (!ClipDrawRect(r, current_->width, current_->height, out.width, out.height)) return;
  // The destination rectangle at x, y must fit inside B, otherwise nothing is drawn.
  if (other.width < int64_t(r.x) + r.Width() || other.height < int64_t(r.y) + r.Height()) return;
  // B is read at the source position, so the rectangle is held to B there too.
  int32_t width = std::min(r.Width(), other.width - r.left);
  int32_t height = std::min(r.Height(), other.height - r.top);
  int32_t pixels = width / 2 * 2;
  if (pixels < 2 || height < 1) return;
  int32_t threshold = MaskThreshold(level);

  for (int32_t j = 0; j < height; ++j) {
    // Rows are counted from 0 here, without a row window, so every clipped row is checked only
    // against the interlace rule.
    if (!InterlaceWritesRow(int64_t(r.y) + j)) continue;
    const uint32_t* a = current_->Row(r.top + j) + r.left;
    const uint32_t* bRow = other.Row(r.top + j) + r.left;
    uint32_t* cRow = out.Row(r.y + j) + r.x;
    MaskPixels(a, bRow, cRow, pixels, threshold);
  }
}

} // namespace vel
