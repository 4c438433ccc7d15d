// The vector form of the box blur pass, compiled once per instruction set and
// chosen at run time: one pixel's four channel sums share a 128-bit vector.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/effects/blur_rows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include <algorithm>
#include <vector>

#include "imaging/effects/blur_rows.h"

HWY_BEFORE_NAMESPACE();
namespace vel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
// One lane cannot hold a pixel's four sums.
void Pass(const TPixelStore& source, TPixelStore& destination, const TBoxBlur& b) {
  BlurPassScalar(source, destination, b);
}
#else
using TSums = hn::FixedTag<uint32_t, 4>;

// The four channels of a pixel (B, G, R, A) as 32-bit lanes.
hn::Vec<TSums> Channels(const uint32_t* pixel) {
  const TSums d;
  return hn::PromoteTo(d, hn::LoadU(hn::Rebind<uint8_t, TSums>(), reinterpret_cast<const uint8_t*>(pixel)));
}

void AccumulateRow(std::vector<uint32_t>& columns, const uint32_t* row, int32_t width, bool add) {
  const TSums d;
  uint32_t* c = columns.data();
  for (int32_t x = 0; x < width; ++x, c += 4) {
    const auto sums = hn::LoadU(d, c);
    const auto p = Channels(row + x);
    hn::StoreU(add ? hn::Add(sums, p) : hn::Sub(sums, p), d, c);
  }
}

void Pass(const TPixelStore& source, TPixelStore& destination, const TBoxBlur& b) {
  const TSums d;
  const hn::Rebind<int32_t, TSums> di;
  const hn::Rebind<uint8_t, TSums> d8;
  const auto scale = hn::Set(d, b.scale);
  const auto top = hn::Set(d, 255u);
  const int32_t w = source.width, h = source.height;
  std::vector<uint32_t> columns(size_t(w) * 4, 0);
  for (int32_t r = -b.hy; r <= b.hy; ++r) AccumulateRow(columns, source.Row(std::clamp(r, 0, h - 1)), w, true);
  for (int32_t y = 0; y < h; ++y) {
    auto run = hn::Zero(d);
    for (int32_t c = -b.hx; c <= b.hx; ++c) run = hn::Add(run, hn::LoadU(d, &columns[size_t(std::clamp(c, 0, w - 1)) * 4]));
    uint8_t* out = reinterpret_cast<uint8_t*>(destination.Row(y));
    for (int32_t x = 0; x < w; ++x) {
      const auto average = hn::Min(hn::ShiftRight<16>(hn::Mul(hn::ShiftRightSame(run, b.shift), scale)), top);
      hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di, average)), d8, out + 4 * size_t(x));
      const auto leaving = hn::LoadU(d, &columns[size_t(std::max(x - b.hx, 0)) * 4]);
      const auto entering = hn::LoadU(d, &columns[size_t(std::min(x + b.hx + 1, w - 1)) * 4]);
      run = hn::Add(run, hn::Sub(entering, leaving));
    }
    if (y == h - 1) break;
    AccumulateRow(columns, source.Row(std::max(y - b.hy, 0)), w, false);
    AccumulateRow(columns, source.Row(std::min(y + b.hy + 1, h - 1)), w, true);
  }
}

#endif

} // namespace HWY_NAMESPACE
} // namespace vel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vel {

HWY_EXPORT(Pass);

void BlurPass(const TPixelStore& source, TPixelStore& destination, const TBoxBlur& box) {
  HWY_DYNAMIC_DISPATCH(Pass)(source, destination, box);
}

} // namespace vel
#endif
