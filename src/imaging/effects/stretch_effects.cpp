/*
 * Resizes pictures held as 0xAARRGGBB stores. StretchDraw samples bilinearly and StretchDrawSmooth
 * averages a block of source pixels per output pixel. Both first narrow the two rectangles with
 * ClipStretch and draw nothing when it returns false. Both then walk the source in 10-bit fixed
 * point, 1024 steps per source pixel. ZoomAtCentre turns zoom factors into a destination rectangle
 * around a centre and stretches a copy of the image back into itself.
 */
#include "base/saturate.h"
#include "imaging/image/argb_image.h"
#include "imaging/draw/draw_clipping.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// The 127-weight bilinear mix of four pixels (weights 0 .. 127, so a flat
// area loses a little at each of the two steps). Two channels are mixed at
// once in 16-bit lanes: 255 * 127 never reaches the next lane.
uint32_t MixLanes(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
  // After >>7 the upper lane's low bits fall into bits 8..15, which the mask drops. A flat 255
  // gives 255*127>>7 = 253 here and 251 after the second step.
  const uint32_t top = ((p00 * (127 - fx) + p01 * fx) >> 7) & 0x00FF00FFu;
  const uint32_t bottom = ((p10 * (127 - fx) + p11 * fx) >> 7) & 0x00FF00FFu;
  return ((top * (127 - fy) + bottom * fy) >> 7) & 0x00FF00FFu;
}

// Red and blue are mixed in place; alpha and green are shifted down 8 to sit in the same two
// lanes, then shifted back.
uint32_t Mix(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
  constexpr uint32_t kLanes = 0x00FF00FFu;
  const uint32_t redBlue = MixLanes(p00 & kLanes, p01 & kLanes, p10 & kLanes, p11 & kLanes, fx, fy);
  const uint32_t alphaGreen =
      MixLanes(p00 >> 8 & kLanes, p01 >> 8 & kLanes, p10 >> 8 & kLanes, p11 >> 8 & kLanes, fx, fy);
  return alphaGreen << 8 | redBlue;
}

// In the default rounding mode nearbyint sends ties to even (2.5 becomes 2). The clamp keeps the
// value inside int32 before the cast.
int32_t RoundEven(double v) { return int32_t(std::nearbyint(std::clamp(v, -1e9, 1e9))); }

} // namespace

void TARGB8888::StretchDraw(const TARGB8888* source, TARGB8888* destination, int32_t dx1, int32_t dy1, int32_t dx2,
                            int32_t dy2, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!source || !destination || source->Empty() || destination->Empty()) return;
  const TPixelStore& src = *source->Store();
  TPixelStore& dst = *destination->Store();
  TRect d{dx1, dy1, dx2, dy2};
  TRect s{left, top, right, bottom};
  if (!ClipStretch(d, s, dst.width, dst.height, src.width, src.height)) return;
  const int64_t dw = d.x2 - d.x1, dh = d.y2 - d.y1;
  // Guards against a rectangle left empty or inverted after clipping, which would make dw or dh
  // zero in the divisions below.
  if (dw < 1 || dh < 1 || s.x2 - s.x1 < 1 || s.y2 - s.y1 < 1) return;
  // A zoom-out leaves a transparent border around the picture.
  if (d.x1 > 1 || d.y1 > 1 || d.x2 < src.width - 2 || d.y2 < src.height - 2)
    destination->FillRect(0, 0, src.width, src.height, 0);
  // Source pixels per destination pixel in 1/1024 units: 100 source columns into 50 give 102400/50
  // = 2048, two pixels per step.
  const int64_t stepX = (int64_t(s.x2 - s.x1) << 10) / dw;
  const int64_t stepY = (int64_t(s.y2 - s.y1) << 10) / dh;
  for (int64_t i = 0; i < dh; ++i) {
    const int64_t sy = i * stepY + (int64_t(s.y1) << 10);
    const int32_t r0 = int32_t(sy >> 10);
    // The last row has no row below, so it is mixed with itself.
    const int32_t r1 = r0 >= src.height - 1 ? r0 : r0 + 1;
    // The 10-bit fraction 0..1023 becomes a 7-bit weight 0..127.
    const uint32_t fy = uint32_t(sy & 0x3FF) >> 3;
    const uint32_t* row0 = src.Row(r0);
    const uint32_t* row1 = src.Row(r1);
    uint32_t* out = dst.Row(d.y1 + int32_t(i)) + d.x1;
    int64_t sx = int64_t(s.x1) << 10;
    for (int64_t j = 0; j < dw; ++j, sx += stepX) {
      int32_t c0 = int32_t(sx >> 10), c1 = c0 + 1;
      // At the right edge both columns point at the last pixel, so c1 never reads past the row.
      if (c0 >= src.width - 1) c0 = c1 = src.width - 1;
      const uint32_t fx = uint32_t(sx & 0x3FF) >> 3;
      out[j] = Mix(row0[c0], row0[c1], row1[c0], row1[c1], fx, fy);
    }
  }
}

void TARGB8888::StretchDrawSmooth(const TARGB8888* source, TARGB8888* destination, int32_t dx1, int32_t dy1,
                                  int32_t dx2, int32_t dy2, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom) {
  if (!source || !destination || source->Empty() || destination->Empty()) return;
  const TPixelStore& src = *source->Store();
  TPixelStore& dst = *destination->Store();
  TRect d{dx1, dy1, dx2, dy2};
  TRect s{left, top, right, bottom};
  if (!ClipStretch(d, s, dst.width, dst.height, src.width, src.height)) return;
  const int64_t dw = d.x2 - d.x1, dh = d.y2 - d.y1;
  const int64_t sw = s.x2 - s.x1, sh = s.y2 - s.y1;
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1) return;
  // An enlargement averages blocks of one pixel (nearest neighbour).
  const int64_t bw = std::max<int64_t>(sw / dw, 1), bh = std::max<int64_t>(sh / dh, 1);
  const int64_t stepX = (sw << 10) / dw, stepY = (sh << 10) / dh;
  const uint64_t count = uint64_t(bw * bh);
  // Blocks up to 4096 pixels use the 12-bit reciprocal; larger ones divide exactly.
  const uint64_t scale = count <= 4096 ? 4096 / count : 0;
  auto average = [&](uint64_t sum) { return uint32_t(scale ? (sum * scale) >> 12 : sum / count); };
  for (int64_t y = 0; y < dh; ++y) {
    // The block starts at the floored source position and spans bh rows from there.
    const int32_t row = s.y1 + int32_t((y * stepY) >> 10);
    uint32_t* out = dst.Row(d.y1 + int32_t(y)) + d.x1;
    for (int64_t x = 0; x < dw; ++x) {
      const int32_t column = s.x1 + int32_t((x * stepX) >> 10);
      uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
      for (int64_t by = 0; by < bh; ++by) {
        const uint32_t* p = src.Row(row + int32_t(by)) + column;
        for (int64_t bx = 0; bx < bw; ++bx) {
          sa += p[bx] >> 24;
          sr += (p[bx] >> 16) & 255;
          sg += (p[bx] >> 8) & 255;
          sb += p[bx] & 255;
        }
      }
      // Each channel, alpha included, is averaged on its own and packed back.
      out[x] = average(sa) << 24 | average(sr) << 16 | average(sg) << 8 | average(sb);
    }
  }
}

void TARGB8888::ZoomAtCentre(int32_t cx, int32_t cy, float zoomX, float zoomY) {
  if (Empty()) return;
  // Zooms past the picture's largest side by this much show nothing new.
  zoomX = std::isnan(zoomX) ? 1.0f : std::clamp(zoomX, -16384.0f, 16384.0f);
  zoomY = std::isnan(zoomY) ? 1.0f : std::clamp(zoomY, -16384.0f, 16384.0f);
  const int32_t w = current_->width, h = current_->height;
  // Half sizes are taken in double, so an odd width halves exactly. With w=640, zoom 2 and cx=320,
  // dx1 = -320 and dx2 = 960.
  const int64_t dx1 = int64_t(cx) + RoundEven((-w / 2.0) * zoomX);
  const int64_t dy1 = int64_t(cy) + RoundEven((-h / 2.0) * zoomY);
  const int64_t dx2 = int64_t(cx) + RoundEven((w / 2.0) * zoomX);
  const int64_t dy2 = int64_t(cy) + RoundEven((h / 2.0) * zoomY);
  // StretchDraw reads its source while writing this image, so it reads from a separate copy of the
  // pixels.
  TARGB8888 copy;
  copy.AssignBitmap(current_);
  StretchDraw(&copy, this, SaturateToInt32(dx1), SaturateToInt32(dy1), SaturateToInt32(dx2), SaturateToInt32(dy2), 0, 0, w, h);
}

} // namespace vel
