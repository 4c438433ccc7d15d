#pragma once
#include <cstdint>

#include "imaging/image/argb_image.h"

// One box blur pass from source into destination (same size, at least 1 x 1):
// each channel of each pixel becomes ((sum over the box) shr shift) * scale
// shr 16, at most 255, with rows and columns outside the picture repeating
// its edge. Running column and row sums keep the cost independent of the box
// size. The plain name runs the best vector form of this machine and gives
// the same bytes as the scalar form.

namespace vel {

struct TBoxBlur {
  int32_t hx = 1; // half sizes, 1 .. 1024, so the 32-bit sums cannot overflow
  int32_t hy = 1;
  int32_t shift = 0;
  uint32_t scale = 0;
};

void BlurPass(const TPixelStore& source, TPixelStore& destination, const TBoxBlur& box);
void BlurPassScalar(const TPixelStore& source, TPixelStore& destination, const TBoxBlur& box);

} // namespace vel
