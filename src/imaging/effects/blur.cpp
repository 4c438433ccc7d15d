#include "imaging/image/argb_image.h"
#include "imaging/effects/blur_rows.h"

#include <algorithm>

namespace vel {

namespace {

// Half sizes above this would let the 32-bit running sums overflow.
constexpr int32_t kMaxBlurHalf = 1024;

} // namespace

void TARGB8888::Blur(int32_t bx, int32_t by) {
  if (Empty()) return;
  const int32_t hx = bx / 2, hy = by / 2;
  if (hx < 1 && hy < 1) return;
  TBoxBlur b{std::clamp(hx, 1, kMaxBlurHalf), std::clamp(hy, 1, kMaxBlurHalf), 0, 0};
  uint32_t n = uint32_t(2 * b.hy + 1) * uint32_t(2 * b.hx + 1);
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
