#pragma once
#include <cstddef>
#include <cstdint>

// The saturation mix over `count` pixels 0xAARRGGBB in place: each of R, G, B
// becomes (own * m + (sum of the other two) * k) shifted right by 8
// (arithmetically) and clamped to 0 .. 255; alpha is kept. The plain name
// runs the best vector form of this machine and gives the same bytes as the
// scalar form. |k| and |m| stay below 2^20.

namespace vel {

void SaturationRow(uint32_t* pixels, size_t count, int32_t k, int32_t m);
void SaturationRowScalar(uint32_t* pixels, size_t count, int32_t k, int32_t m);

} // namespace vel
