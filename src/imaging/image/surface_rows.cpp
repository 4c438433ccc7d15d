// The vector forms of the surface row converters, compiled once per
// instruction set and chosen at run time.
#undef HWY_TARGET_INCLUDE
// foreach_target includes this file again once for each enabled instruction set, so the code
// between HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE is built once per target; the define must
// name this file's own path.
#define HWY_TARGET_INCLUDE "imaging/image/surface_rows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "imaging/image/surface_rows.h"

HWY_BEFORE_NAMESPACE();
namespace vel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Shared 16-bit packer: it shifts and masks each pixel exactly as the scalar formula does, then
// narrows each lane to 16 bits. The template gives the red and green shifts and masks; blue is
// always bits 3..7 moved to 0..4.
template <int kRedShift, uint32_t kRedMask, int kGreenShift, uint32_t kGreenMask>
void Row16(const uint32_t* HWY_RESTRICT source, uint8_t* HWY_RESTRICT out, int32_t count,
           void (*tail)(const uint32_t*, uint8_t*, int32_t)) {
  const hn::ScalableTag<uint32_t> d;
  const hn::Rebind<int32_t, decltype(d)> di;
  const hn::Rebind<uint16_t, decltype(d)> d16;
  const auto redMask = hn::Set(d, kRedMask);
  const auto greenMask = hn::Set(d, kGreenMask);
  const auto blueMask = hn::Set(d, 0x001F);
  const auto lanes = int32_t(hn::Lanes(d));
  int32_t i = 0;
  // Only whole vectors are done here; the last count mod lanes pixels go to tail, so no load or
  // store passes count.
  for (; i + lanes <= count; i += lanes) {
    const auto p = hn::LoadU(d, source + i);
    const auto v = hn::Or(hn::Or(hn::And(hn::ShiftRight<kRedShift>(p), redMask),
                                 hn::And(hn::ShiftRight<kGreenShift>(p), greenMask)),
                          hn::And(hn::ShiftRight<3>(p), blueMask));
    // Every lane is below 0x10000, so the saturating narrowing only truncates.
    hn::StoreU(hn::DemoteTo(d16, hn::BitCast(di, v)), d16, reinterpret_cast<uint16_t*>(out + 2 * i));
  }
  // tail uses the same formula for the fewer than one vector of pixels that are left, which may be
  // none.
  tail(source + i, out + 2 * i, count - i);
}

void Row565(const uint32_t* HWY_RESTRICT source, uint8_t* HWY_RESTRICT out, int32_t count) {
  // Example: p 0x00FF8040 gives 0xF800 for red, 0x0400 for green (0x80 keeps its top 6 bits, 0x20)
  // and 0x0008 for blue, so 0xFC08.
  Row16<8, 0xF800, 5, 0x07E0>(source, out, count, SurfaceRow565Scalar);
}

void Row555(const uint32_t* HWY_RESTRICT source, uint8_t* HWY_RESTRICT out, int32_t count) {
  // Example: p 0x00FF8040 gives 0x7C00 for red, 0x0200 for green (top 5 bits of 0x80, 0x10) and
  // 0x0008 for blue, so 0x7E08.
  Row16<9, 0x7C00, 6, 0x03E0>(source, out, count, SurfaceRow555Scalar);
}

void Row24(const uint32_t* HWY_RESTRICT source, uint8_t* HWY_RESTRICT out, int32_t count) {
  // Works in byte lanes: one step covers lanes pixels, reading 4 * lanes bytes and writing 3 *
  // lanes.
  const hn::ScalableTag<uint8_t> d;
  const auto lanes = int32_t(hn::Lanes(d));
  const auto* bytes = reinterpret_cast<const uint8_t*>(source);
  int32_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    hn::Vec<decltype(d)> b, g, r, a;
    // Splits the bytes of each pixel by their place in memory; dropping the fourth of each four
    // gives the scalar form's B, G, R.
    hn::LoadInterleaved4(d, bytes + 4 * i, b, g, r, a);
    hn::StoreInterleaved3(b, g, r, d, out + 3 * i);
  }
  // The fewer than lanes pixels that are left, and possibly none, go through the scalar form.
  SurfaceRow24Scalar(source + i, out + 3 * i, count - i);
}

void Row32(const uint32_t* HWY_RESTRICT source, uint8_t* HWY_RESTRICT out, int32_t count) {
  const hn::ScalableTag<uint32_t> d;
  // Sets alpha to 255 in every lane, as the scalar p | 0xFF000000 does.
  const auto opaque = hn::Set(d, 0xFF000000u);
  const auto lanes = int32_t(hn::Lanes(d));
  int32_t i = 0;
  for (; i + lanes <= count; i += lanes)
    hn::StoreU(hn::Or(hn::LoadU(d, source + i), opaque), d, reinterpret_cast<uint32_t*>(out + 4 * i));
  SurfaceRow32Scalar(source + i, out + 4 * i, count - i);
}

} // namespace HWY_NAMESPACE
} // namespace vel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vel {

// HWY_EXPORT builds the table of each function's per-target versions; HWY_ONCE keeps this part to
// a single compilation.
HWY_EXPORT(Row565);
HWY_EXPORT(Row555);
HWY_EXPORT(Row24);
HWY_EXPORT(Row32);

// HWY_DYNAMIC_DISPATCH picks, at run time, the best compiled version this processor supports.
void SurfaceRow565(const uint32_t* source, uint8_t* out, int32_t count) {
  HWY_DYNAMIC_DISPATCH(Row565)(source, out, count);
}

void SurfaceRow555(const uint32_t* source, uint8_t* out, int32_t count) {
  HWY_DYNAMIC_DISPATCH(Row555)(source, out, count);
}

void SurfaceRow24(const uint32_t* source, uint8_t* out, int32_t count) {
  HWY_DYNAMIC_DISPATCH(Row24)(source, out, count);
}

void SurfaceRow32(const uint32_t* source, uint8_t* out, int32_t count) {
  HWY_DYNAMIC_DISPATCH(Row32)(source, out, count);
}

} // namespace vel
#endif
