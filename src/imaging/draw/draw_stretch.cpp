/*
 * Scales a source rectangle onto a destination rectangle by nearest-pixel sampling. Equal sizes go
 * straight to DrawBlend. Otherwise ClipStretch cuts both rectangles together, and 12-bit
 * fixed-point steps map each destination row and column to a source pixel. Each row's samples are
 * gathered into one reused buffer and blended into the destination in pairs, with the row window
 * and the interlace rule choosing which rows are written.
 */
#include <vector>

#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_rows.h"
#include "imaging/draw/draw_clipping.h"
#include "imaging/draw/row_window.h"

namespace vel {

void TARGB8888::DrawStretch(TARGB8888* destination, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2,
                            int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t addColour,
                            uint32_t mulColour, int32_t opacity, int32_t mode, int32_t rowMin,
                            int32_t rowMax) const {
  if (Empty() || opacity == 0 || !destination || destination->Empty()) return;
  // Sizes are compared in 64 bits so that wide or reversed edges cannot overflow.
  if (int64_t(right) - left == int64_t(dx2) - dx1 && int64_t(bottom) - top == int64_t(dy2) - dy1) {
    DrawBlend(destination, dx1, dy1, left, top, right, bottom, addColour, mulColour, opacity, mode, rowMin, rowMax);
    return;
  }
  TPixelStore& dst = *destination->Store();
  TRect d{dx1, dy1, dx2, dy2};
  TRect s{left, top, right, bottom};
  if (!ClipStretch(d, s, dst.width, dst.height, current_->width, current_->height)) return;
  int32_t width = d.x2 - d.x1;
  int32_t height = d.y2 - d.y1;
  // Pixels are drawn in pairs, so an odd last destination column is left untouched.
  int32_t pairs = width / 2;
  if (pairs < 1 || height < 1 || s.x2 - s.x1 < 1 || s.y2 - s.y1 < 1) return;
  // Source positions in 12-bit fixed point; they stay below right and bottom.
  int64_t stepX = (int64_t(s.x2 - s.x1) << 12) / width;
  int64_t stepY = (int64_t(s.y2 - s.y1) << 12) / height;
  TRowWindow rows(d.y1, height, rowMin, rowMax);
  if (rows.Empty()) return;

  int32_t modeByte = mode & 255;
  if (modeByte == bmNormal && !HasAlpha() && opacity == 255) modeByte = bmCopy;
  int32_t kernel = BlendKernelForMode(modeByte);
  TSourceStage stage(addColour, mulColour, opacity);

  std::vector<uint32_t> samples(size_t(pairs) * 2);
  for (int32_t i = rows.first; i < rows.end; ++i) {
    if (!InterlaceWritesRow(int64_t(d.y1) + i)) continue;
    // The source row is the whole part of i x stepY, worked in 64 bits.
    const uint32_t* src = current_->Row(s.y1 + int32_t((i * stepY) >> 12)) + s.x1;
    int64_t position = 0;
    for (uint32_t& sample : samples) {
      // The sample is the whole part of the running position; the first sample is always source
      // column s.x1.
      sample = src[position >> 12];
      position += stepX;
    }
    BlendPairs(kernel, stage, samples.data(), dst.Row(d.y1 + i) + d.x1, pairs);
  }
}

} // namespace vel
