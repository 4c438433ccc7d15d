// The vector form of the saturation mix, compiled once per instruction set and
// chosen at run time.
#undef HWY_TARGET_INCLUDE
// Names this file so hwy/foreach_target.h includes it again once per instruction set, compiling
// Row below in each target's namespace.
#define HWY_TARGET_INCLUDE "imaging/effects/saturation_rows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "imaging/effects/saturation_rows.h"

HWY_BEFORE_NAMESPACE();
namespace vel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Mixes whole vectors of pixels; the last count - i pixels (fewer than one vector) go to the
// scalar form, which keeps the same formula so both give the same bytes.
void Row(uint32_t* HWY_RESTRICT pixels, size_t count, int32_t k, int32_t m) {
  const hn::ScalableTag<int32_t> d;
  const hn::RebindToUnsigned<decltype(d)> du;
  const auto vk = hn::Set(d, k), vm = hn::Set(d, m);
  const auto zero = hn::Zero(d), top = hn::Set(d, 255);
  const auto byte = hn::Set(du, 255u), alpha = hn::Set(du, 0xFF000000u);
  const size_t lanes = hn::Lanes(d);
  size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    const auto p = hn::LoadU(du, pixels + i);
    // Channels are masked in unsigned lanes, then reinterpreted as signed so the products and the
    // shift below work on int32.
    const auto r = hn::BitCast(d, hn::And(hn::ShiftRight<16>(p), byte));
    const auto g = hn::BitCast(d, hn::And(hn::ShiftRight<8>(p), byte));
    const auto b = hn::BitCast(d, hn::And(p, byte));
    auto mix = [&](auto own, auto other1, auto other2) {
      // With |k| and |m| below 2^20 the sum stays under 765 * 2^20 (about 8.0e8), inside int32.
      const auto sum = hn::Add(hn::Mul(own, vm), hn::Mul(hn::Add(other1, other2), vk));
      // The shift on signed lanes is arithmetic, like >> in the scalar form, so a negative sum
      // clamps to 0.
      return hn::BitCast(du, hn::Min(hn::Max(hn::ShiftRight<8>(sum), zero), top));
    };
    const auto out = hn::Or(hn::Or(hn::And(p, alpha), hn::ShiftLeft<16>(mix(r, g, b))),
                            hn::Or(hn::ShiftLeft<8>(mix(g, r, b)), mix(b, r, g)));
    hn::StoreU(out, du, pixels + i);
  }
  SaturationRowScalar(pixels + i, count - i, k, m);
}

} // namespace HWY_NAMESPACE
} // namespace vel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vel {

HWY_EXPORT(Row);

void SaturationRow(uint32_t* pixels, size_t count, int32_t k, int32_t m) {
  // Calls the Row built for the best target this machine supports, chosen at run time.
  HWY_DYNAMIC_DISPATCH(Row)(pixels, count, k, m);
}

} // namespace vel
#endif
