/*
 * Computes the saturation mix one pixel at a time in plain integer arithmetic; the vector form
 * sends its leftover pixels here, so both must keep this formula.
 */
#include "imaging/effects/saturation_rows.h"

#include <algorithm>

namespace vel {

void SaturationRowScalar(uint32_t* pixels, size_t count, int32_t k, int32_t m) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const int32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    // With m=512, k=-128 and R,G,B=200,100,50: red 83200>>8=325 clamps to 255, green is 75, blue
    // -50 clamps to 0.
    const uint32_t r2 = uint32_t(std::clamp((r * m + (g + b) * k) >> 8, 0, 255));
    const uint32_t g2 = uint32_t(std::clamp((g * m + (r + b) * k) >> 8, 0, 255));
    const uint32_t b2 = uint32_t(std::clamp((b * m + (r + g) * k) >> 8, 0, 255));
    pixels[i] = (p & 0xFF000000u) | r2 << 16 | g2 << 8 | b2;
  }
}

} // namespace vel
