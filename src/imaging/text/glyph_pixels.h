#pragma once
#include <cstdint>

namespace vel {

// d + ((s - d) * w) sar 7 on every channel, for weights 0..127. The same as
// (d * (128 - w) + s * w) shr 7, which stays within 0..255 and lets two
// channels share one word.
inline uint32_t MixPixel(uint32_t d, uint32_t s, uint32_t w) {
  const uint32_t keep = 128 - w;
  const uint32_t rb = ((d & 0xFF00FFu) * keep + (s & 0xFF00FFu) * w) >> 7 & 0xFF00FFu;
  const uint32_t ag = (((d >> 8) & 0xFF00FFu) * keep + ((s >> 8) & 0xFF00FFu) * w) >> 7 & 0xFF00FFu;
  return rb | ag << 8;
}

} // namespace vel
