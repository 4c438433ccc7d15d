/*
 * Blurs a 32-bit picture in place by running one box blur twice: once into a work bitmap and once
 * back. Each pass keeps, for every column, the sum of the rows in the window and slides those sums
 * down one row at a time. Along each row it keeps a running sum over the window's columns and
 * slides it one pixel at a time. Rows and columns past the edges repeat the edge pixels.
 */
#include "imaging/argb_image.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

// Half sizes above this would let the 32-bit running sums overflow.
constexpr int32_t kMaxBlurHalf = 1024;

struct TBoxBlur {
  int32_t hx, hy, shift;
  uint32_t scale;
};

// Adds (sign +1) or subtracts (-1) a source row's four channels into the column sums.
void AccumulateRow(std::vector<uint32_t>& columns, const uint32_t* row, int32_t width, int32_t sign) {
  uint32_t* c = columns.data();
  for (int32_t x = 0; x < width; ++x, c += 4) {
    const uint32_t p = row[x];
    // Casting -1 gives 0xFFFFFFFF, so the wrapping multiply and add subtract modulo 2^32.
    const uint32_t d = uint32_t(sign);
    c[0] += d * (p >> 24);
    c[1] += d * ((p >> 16) & 255);
    c[2] += d * ((p >> 8) & 255);
    c[3] += d * (p & 255);
  }
}

// Divides the sum by the window's pixel count: the sum is shifted right by shift, then multiplied
// by scale, a 16-bit reciprocal of the shifted count.
uint32_t Average(uint32_t sum, const TBoxBlur& b) { return std::min<uint32_t>(((sum >> b.shift) * b.scale) >> 16, 255); }

// One box blur pass from source into destination (same size); rows and
// columns outside the picture repeat its edge.
void BlurPass(const TPixelStore& source, TPixelStore& destination, const TBoxBlur& b) {
  const int32_t w = source.width, h = source.height;
  std::vector<uint32_t> columns(size_t(w) * 4, 0);
  for (int32_t r = -b.hy; r <= b.hy; ++r) AccumulateRow(columns, source.Row(std::clamp(r, 0, h - 1)), w, 1);
  for (int32_t y = 0; y < h; ++y) {
    uint32_t run[4] = {0, 0, 0, 0};
    for (int32_t c = -b.hx; c <= b.hx; ++c) {
      const uint32_t* col = &columns[size_t(std::clamp(c, 0, w - 1)) * 4];
      for (int32_t k = 0; k < 4; ++k) run[k] += col[k];
    }
    uint32_t* out = destination.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      out[x] = Average(run[0], b) << 24 | Average(run[1], b) << 16 | Average(run[2], b) << 8 | Average(run[3], b);
      const uint32_t* leaving = &columns[size_t(std::max(x - b.hx, 0)) * 4];
      const uint32_t* entering = &columns[size_t(std::min(x + b.hx + 1, w - 1)) * 4];
      for (int32_t k = 0; k < 4; ++k) run[k] += entering[k] - leaving[k];
    }
    // The last row needs no slide of the column sums.
    if (y == h - 1) break;
    AccumulateRow(columns, source.Row(std::max(y - b.hy, 0)), w, -1);
    AccumulateRow(columns, source.Row(std::min(y + b.hy + 1, h - 1)), w, 1);
  }
}

} // namespace

void TARGB8888::Blur(int32_t bx, int32_t by) {
  if (Empty()) return;
  int32_t hx = bx / 2, hy = by / 2;
  if (hx < 1 && hy < 1) return;
  // A half size of 0 on one axis is raised to 1 when the other axis is at least 1.
  TBoxBlur b{std::clamp(hx, 1, kMaxBlurHalf), std::clamp(hy, 1, kMaxBlurHalf), 0, 0};
  uint32_t n = uint32_t(2 * b.hy + 1) * uint32_t(2 * b.hx + 1);
  // For bx = by = 42, n = 43 * 43 = 1849 is halved three times to 231 with shift 3, and scale
  // becomes 65536 / 231 = 283.
  while (n > 256) {
    n >>= 1;
    ++b.shift;
  }
  b.scale = 65536 / n;
  TPixelStore work(current_->width, current_->height);
  BlurPass(*current_, work, b);
  BlurPass(work, *current_, b);
}

} // namespace vel
