/*
 * Combines two colours byte by byte: each routine gives PerChannel a formula for one channel, and
 * PerChannel runs it over all four bytes, alpha included, and packs the results back in place.
 */
#include "base/color.h"

#include <algorithm>

namespace vel {
namespace {
template <typename F>
uint32_t PerChannel(uint32_t c1, uint32_t c2, F f) {
  uint32_t out = 0;
  // Shifts 0, 8, 16 and 24 reach every byte; each result is masked to 8 bits before it goes back
  // to its place.
  for (int shift = 0; shift < 32; shift += 8)
    out |= (f((c1 >> shift) & 255u, (c2 >> shift) & 255u) & 255u) << shift;
  return out;
}
} // namespace

uint32_t ColorBlend(uint32_t c1, uint32_t c2, uint32_t alpha) {
  // Clamped so 255 - alpha cannot wrap: alpha 128 mixes 200 and 100 as (200*127 + 100*128)/255 =
  // 149.
  alpha = std::min(alpha, 255u);
  return PerChannel(c1, c2, [alpha](uint32_t a, uint32_t b) { return (a * (255 - alpha) + b * alpha) / 255; });
}

uint32_t ColorMultiply(uint32_t c1, uint32_t c2) {
  return PerChannel(c1, c2, [](uint32_t a, uint32_t b) { return a * b / 255; });
}

uint32_t ColorAdd(uint32_t c1, uint32_t c2) {
  return PerChannel(c1, c2, [](uint32_t a, uint32_t b) { return std::min(a + b, 255u); });
}

uint32_t RGBToPaletteColor(uint32_t color) {
  return 0x02000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

} // namespace vel
