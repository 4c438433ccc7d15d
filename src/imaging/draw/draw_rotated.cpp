/*
 * Draws a source rectangle turned by an angle and scaled about cx, cy, where 4096 stands for a
 * scale of 1. Angles that are multiples of 4096 go to DrawBlend when unscaled and to DrawStretch
 * when scaled. Otherwise the four turned corners give a destination bounding box, and three of its
 * corners are mapped back to source pixels. For each destination row, a start position is
 * interpolated between p0 and p2 and stepped across by du, dv. Each step takes the nearest source
 * pixel, or 0 outside the source, into a buffer that is blended in pairs.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/saturate.h"
#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_rows.h"
#include "imaging/draw/draw_clipping.h"
#include "imaging/draw/row_window.h"

namespace vel {

namespace {

// Fixed-point source positions (12 fraction bits). Script-sized scales and
// rectangles can push the set-up products past 64 bits, so they use 128.
using Fixed = __int128;

// A source position in whole pixels, held as Fixed so that the products it later enters stay
// within 128 bits.
struct TSourcePoint {
  Fixed column = 0;
  Fixed row = 0;
};

// The cast truncates toward zero: -2.7 gives -2.
int64_t Trunc(double v) { return int64_t(v); }

} // namespace

void TARGB8888::DrawRotated(TARGB8888* destination, int32_t cx, int32_t cy, int32_t scaleX, int32_t scaleY,
                            int32_t angle, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            uint32_t addColour, uint32_t mulColour, int32_t opacity, int32_t mode, int32_t rowMin,
                            int32_t rowMax) const {
  // A scale below 2 is treated as nothing to draw, because scales are in units of 4096.
  if (Empty() || scaleX < 2 || scaleY < 2 || int64_t(right) - left < 1) return;
  if (opacity == 0 || !destination || destination->Empty()) return;
  // Example: left 0, right 100 and scaleX 8192 give hw 50 and ox 100, so the half width on screen
  // is doubled.
  int64_t hw = (int64_t(right) - left) / 2;
  int64_t hh = (int64_t(bottom) - top) / 2;
  int64_t ox = hw * scaleX / 4096;
  int64_t oy = hh * scaleY / 4096;

  if (angle % 4096 == 0) {
    if (scaleX == 4096 && scaleY == 4096) {
      // The top-left corner is computed in 64 bits and saturated back to int32 for DrawBlend.
      DrawBlend(destination, SaturateToInt32(cx - hw), SaturateToInt32(cy - hh), left, top, right, bottom, addColour,
                mulColour, opacity, mode, rowMin, rowMax);
    } else {
      DrawStretch(destination, SaturateToInt32(cx - ox), SaturateToInt32(cy - oy), SaturateToInt32(cx + ox),
                  SaturateToInt32(cy + oy), left, top, right, bottom, addColour, mulColour, opacity, mode, rowMin,
                  rowMax);
    }
    return;
  }

  double theta = angle * 3.1415 / 2048;
  float sinT = float(std::sin(theta)), cosT = float(std::cos(theta));
  // These are the sine and cosine of the reverse turn, which toSource uses to undo the rotation.
  float sinB = float(std::sin(-theta)), cosB = float(std::cos(-theta));

  // The turned corners give the bounding box, relative to cx, cy.
  int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
  // The four corners of the scaled rectangle, at plus and minus ox and oy.
  for (int64_t x : {-ox, ox}) {
    for (int64_t y : {-oy, oy}) {
      int64_t tx = Trunc(double(x) * cosT - double(y) * sinT);
      int64_t ty = Trunc(double(x) * sinT + double(y) * cosT);
      minX = std::min(minX, tx);
      maxX = std::max(maxX, tx);
      minY = std::min(minY, ty);
      maxY = std::max(maxY, ty);
    }
  }

  // Three box corners turned back into source pixels.
  int64_t mx = (int64_t(left) + right) >> 1;
  int64_t my = (int64_t(top) + bottom) >> 1;
  auto toSource = [&](int64_t x, int64_t y) {
    Fixed u = Trunc(double(x) * cosB - double(y) * sinB);
    Fixed v = Trunc(double(x) * sinB + double(y) * cosB);
    // Dividing by the scale and multiplying by 4096 undoes the scaling: with scaleX 8192, an
    // offset of 100 becomes 50 source pixels.
    return TSourcePoint{u * 4096 / scaleX + mx, v * 4096 / scaleY + my};
  };
  TSourcePoint p0 = toSource(minX, minY);
  TSourcePoint p1 = toSource(maxX, minY);
  TSourcePoint p2 = toSource(minX, maxY);

  minX += cx;
  maxX += cx;
  minY += cy;
  maxY += cy;
  // A box under 2 pixels wide has no pair to draw, and this check also keeps the divisions below
  // from dividing by zero.
  if (maxX - minX < 2) return;
  // du is the source column step per destination pixel, in 12-bit fixed point. Example: p1 is 100
  // columns right of p0 over a box 200 wide, so du = 409600 / 200 = 2048, which is half a pixel.
  Fixed du = Fixed(std::nearbyint(double((p1.column - p0.column) * 4096) / double(maxX - minX)));
  Fixed dv = Fixed(std::nearbyint(double((p1.row - p0.row) * 4096) / double(maxX - minX)));

  const TPixelStore& src = *current_;
  TPixelStore& dst = *destination->Store();
  // The sampling window is the rectangle cut to the source image, with inclusive last column and
  // row.
  int64_t colFirst = std::max(0, left), colLast = int64_t(std::min(src.width, right)) - 1;
  int64_t rowFirst = std::max(0, top), rowLast = int64_t(std::min(src.height, bottom)) - 1;
  int64_t spanFirst = std::max<int64_t>(minX, 0);
  int64_t spanEnd = std::min<int64_t>(maxX, dst.width);
  // The span is cut to the destination width and halved into pairs, so an odd last pixel is not
  // drawn.
  int64_t pairs = (spanEnd - spanFirst) >> 1;
  if (pairs < 1) return;

  int32_t modeByte = mode & 255;
  if (modeByte == bmNormal && !HasAlpha() && opacity == 255) modeByte = bmCopy;
  int32_t kernel = BlendKernelForMode(modeByte);
  TSourceStage stage(addColour, mulColour, opacity);

  std::vector<uint32_t> samples(size_t(pairs) * 2);
  // The rows run from the largest of rowMin, minY and 0 to the smallest of rowMax, maxY and the
  // height, so the loop runs only when maxY > minY.
  int64_t yFirst = std::max<int64_t>({rowMin, minY, 0});
  int64_t yEnd = std::min<int64_t>({rowMax, maxY, dst.height});
  for (int64_t y = yFirst; y < yEnd; ++y) {
    if (!InterlaceWritesRow(y)) continue;
    // f is the row's place between the box top (0) and bottom (4096). It weights p0 and p2 to give
    // the row's 12-bit start position.
    Fixed f = Fixed(y - minY) * 4096 / (maxY - minY);
    Fixed u = (4096 - f) * p0.column + f * p2.column;
    Fixed v = (4096 - f) * p0.row + f * p2.row;
    // When the box begins left of the destination, the start moves past the -minX columns that are
    // cut off.
    if (minX < 0) {
      u += Fixed(-minX) * du;
      v += Fixed(-minX) * dv;
    }
    for (uint32_t& sample : samples) {
      // The step comes before the read, so the first sample sits one step past the row start.
      u += du;
      v += dv;
      // The arithmetic shift floors, so a position of -0.5 becomes column -1 and counts as
      // outside.
      Fixed column = u >> 12, row = v >> 12;
      bool inside = column >= colFirst && column <= colLast && row >= rowFirst && row <= rowLast;
      sample = inside ? src.Row(int32_t(row))[int32_t(column)] : 0u;
    }
    // The samples are blended into the destination row starting at spanFirst, pairs x 2 pixels.
    BlendPairs(kernel, stage, samples.data(), dst.Row(int32_t(y)) + spanFirst, int32_t(pairs));
  }
}

} // namespace vel
