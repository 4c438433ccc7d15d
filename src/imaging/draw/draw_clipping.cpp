/*
 * Clips plain, fill and stretched draw rectangles against the source and destination sizes.
 * Reversed edges are swapped first, and any result under one pixel is refused. A cut on one side
 * of a plain draw moves the other side by the same amount. A cut on a stretched draw moves the
 * other rectangle's edges in proportion, through Proportion's 128-bit products.
 */
#include "imaging/draw/draw_clipping.h"

#include <algorithm>
#include <utility>

namespace vel {

// Positions and sizes come from scripts: the arithmetic runs in 64 bits (128
// for the products of stretch clipping) so that no sum or product overflows.

bool ClipDrawRect(TDrawRect& r, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
  int64_t x = r.x, y = r.y, left = r.left, top = r.top, right = r.right, bottom = r.bottom;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return false;
  if (left > sw || top > sh || right < 0 || bottom < 0) return false;
  // Cutting off a negative source edge moves the destination by the same amount: left -3 at x 10
  // becomes left 0 at x 13.
  if (left < 0) {
    x -= left;
    left = 0;
  }
  if (top < 0) {
    y -= top;
    top = 0;
  }
  right = std::min<int64_t>(right, sw);
  bottom = std::min<int64_t>(bottom, sh);
  if (x > dw || y > dh || x + right - left < 0 || y + bottom - top < 0) return false;
  if (x < 0) {
    left -= x;
    x = 0;
  }
  if (y < 0) {
    top -= y;
    y = 0;
  }
  // The right edge is pulled in by the overhang: x 90 with width 20 on a 100-wide destination
  // loses 10 columns.
  if (x + right - left > dw) right -= x + right - left - dw;
  if (y + bottom - top > dh) bottom -= y + bottom - top - dh;
  if (right - left < 1 || bottom - top < 1) return false;
  // On this path x lies in 0..dw, y in 0..dh, left and right in 0..sw, and top and bottom in
  // 0..sh, so the narrowing keeps every value.
  r = TDrawRect{int32_t(x), int32_t(y), int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
  return true;
}

bool ClipRect(TRect& r, int32_t w, int32_t h) {
  int64_t x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return false;
  x1 = std::max<int64_t>(x1, 0);
  y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, w);
  y2 = std::min<int64_t>(y2, h);
  // Clamping alone does not refuse a rectangle here: x1 == w clamps x2 to w as well, and the
  // rectangle is accepted at zero width, as the header allows.
  if (x1 > w || y1 > h || x2 < 0 || y2 < 0) return false;
  r = TRect{int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2)};
  return true;
}

namespace {

// (a * b + c * d) div den, truncating toward zero.
int64_t Proportion(int64_t a, int64_t b, int64_t c, int64_t d, int64_t den) {
  return int64_t((__int128(a) * b + __int128(c) * d) / den);
}

} // namespace

bool ClipStretch(TRect& dst, TRect& src, int32_t dw, int32_t dh, int32_t sw, int32_t sh) {
  int64_t l = src.x1, t = src.y1, r = src.x2, b = src.y2;
  int64_t dx1 = dst.x1, dy1 = dst.y1, dx2 = dst.x2, dy2 = dst.y2;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (dx1 > dx2) std::swap(dx1, dx2);
  if (dy1 > dy2) std::swap(dy1, dy2);
  if (r - l < 1 || b - t < 1 || dx2 - dx1 < 1 || dy2 - dy1 < 1) return false;

  int64_t cx1 = std::max<int64_t>(dx1, 0), cy1 = std::max<int64_t>(dy1, 0);
  int64_t cx2 = std::min<int64_t>(dx2, dw), cy2 = std::min<int64_t>(dy2, dh);
  if (cx1 > dw || cy1 > dh || cx2 < 0 || cy2 < 0 || cx2 - cx1 < 1 || cy2 - cy1 < 1) return false;
  // The destination edges now lie inside dx1 .. dx2, so the source edges stay inside l .. r.
  int64_t l2 = Proportion(cx1 - dx1, r, dx2 - cx1, l, dx2 - dx1);
  int64_t r2 = Proportion(cx2 - dx1, r, dx2 - cx2, l, dx2 - dx1);
  int64_t t2 = Proportion(cy1 - dy1, b, dy2 - cy1, t, dy2 - dy1);
  int64_t b2 = Proportion(cy2 - dy1, b, dy2 - cy2, t, dy2 - dy1);
  if (r2 - l2 < 1 || b2 - t2 < 1) return false;

  int64_t sl = std::max<int64_t>(l2, 0), st = std::max<int64_t>(t2, 0);
  int64_t sr = std::min<int64_t>(r2, sw), sb = std::min<int64_t>(b2, sh);
  if (sl > sw || st > sh || sr < 0 || sb < 0) return false;
  // The destination edges are moved back in proportion to what clipping the source to 0..sw cut
  // off; with no source cut, sl equals l2 and dst.x1 comes out as cx1.
  dst.x1 = int32_t(Proportion(cx2, sl - l2, r2 - sl, cx1, r2 - l2));
  dst.x2 = int32_t(Proportion(cx2, sr - l2, r2 - sr, cx1, r2 - l2));
  dst.y1 = int32_t(Proportion(cy2, st - t2, b2 - st, cy1, b2 - t2));
  dst.y2 = int32_t(Proportion(cy2, sb - t2, b2 - sb, cy1, b2 - t2));
  src = TRect{int32_t(sl), int32_t(st), int32_t(sr), int32_t(sb)};
  return true;
}

} // namespace vel
