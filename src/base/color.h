#pragma once
#include <cstdint>

namespace vel {

// Channel-wise colour routines on 0xAARRGGBB values.
uint32_t ColorBlend(uint32_t c1, uint32_t c2, uint32_t alpha);
uint32_t ColorMultiply(uint32_t c1, uint32_t c2);
uint32_t ColorAdd(uint32_t c1, uint32_t c2);
// 0x00RRGGBB -> 0x02BBGGRR, a palette-relative system colour.
uint32_t RGBToPaletteColor(uint32_t color);

} // namespace vel
