/*
 * Runs one box blur pass with running sums. For each row, four column sums per source column (B,
 * G, R, A) hold the 2·hy+1 source rows around it, with edge rows repeated. A running sum across
 * 2·hx+1 columns then gives each output pixel. Before the next row, the column sums drop the
 * leaving row and add the entering one.
 */
#include "imaging/effects/blur_rows.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

// Adds (sign +1) or subtracts (-1) a source row's four channels into the
// column sums, kept in the pixel's byte order B, G, R, A.
void AccumulateRow(std::vector<uint32_t>& columns, const uint32_t* row, int32_t width, int32_t sign) {
  uint32_t* c = columns.data();
  // Cast to unsigned, -1 wraps, so adding it subtracts modulo 2^32 and the sums return to their
  // exact values.
  const uint32_t d = uint32_t(sign);
  for (int32_t x = 0; x < width; ++x, c += 4)
    for (int32_t k = 0; k < 4; ++k) c[k] += d * ((row[x] >> (8 * k)) & 255);
}

uint32_t Average(uint32_t sum, const TBoxBlur& b) {
  // The sum is shifted down, scaled, then shifted by 16, and capped at 255.
  return std::min<uint32_t>(((sum >> b.shift) * b.scale) >> 16, 255);
}

} // namespace

void BlurPassScalar(const TPixelStore& source, TPixelStore& destination, const TBoxBlur& b) {
  const int32_t w = source.width, h = source.height;
  std::vector<uint32_t> columns(size_t(w) * 4, 0);
  // The column sums start with rows -hy .. hy clamped, so row 0 is counted hy + 1 times.
  for (int32_t r = -b.hy; r <= b.hy; ++r) AccumulateRow(columns, source.Row(std::clamp(r, 0, h - 1)), w, 1);
  for (int32_t y = 0; y < h; ++y) {
    uint32_t run[4] = {0, 0, 0, 0};
    for (int32_t c = -b.hx; c <= b.hx; ++c) {
      const uint32_t* col = &columns[size_t(std::clamp(c, 0, w - 1)) * 4];
      for (int32_t k = 0; k < 4; ++k) run[k] += col[k];
    }
    uint32_t* out = destination.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      out[x] = Average(run[3], b) << 24 | Average(run[2], b) << 16 | Average(run[1], b) << 8 | Average(run[0], b);
      const uint32_t* leaving = &columns[size_t(std::max(x - b.hx, 0)) * 4];
      const uint32_t* entering = &columns[size_t(std::min(x + b.hx + 1, w - 1)) * 4];
      // The window slides one column: the column at x + hx + 1 enters and the one at x - hx
      // leaves, each clamped to the edge.
      for (int32_t k = 0; k < 4; ++k) run[k] += entering[k] - leaving[k];
    }
    if (y == h - 1) break;
    AccumulateRow(columns, source.Row(std::max(y - b.hy, 0)), w, -1);
    AccumulateRow(columns, source.Row(std::min(y + b.hy + 1, h - 1)), w, 1);
  }
}

} // namespace vel
