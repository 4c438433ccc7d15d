// Vector forms of the blend, fill, mask, mix and average row loops, compiled
// once per instruction set and chosen at run time. Each pixel is split into two
// vectors of 16-bit lanes, (B, R) and (G, A), so that every channel computes as
// in the scalar form; the results are joined back into bytes. Tails shorter
// than a vector run the scalar forms.

#include <algorithm>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/draw/blend_kernels_hwy.cpp"
#include <hwy/foreach_target.h>
#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include "imaging/draw/blend_rows.h"

HWY_BEFORE_NAMESPACE();
namespace vel {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR

// One lane cannot be split into 16-bit halves: this target runs the scalar forms.
void BlendPairsRow(int32_t kernel, const TSourceStage& stage, const uint32_t* src, uint32_t* dst, int32_t pairs) {
  BlendPairsScalar(kernel, stage, src, dst, pairs);
}

void FillPairsRow(int32_t kernel, uint32_t colour, const uint32_t* in, uint32_t* out, int32_t pairs) {
  FillPairsScalar(kernel, colour, in, out, pairs);
}

void MaskRow(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t threshold) {
  MaskPixelsScalar(a, b, out, pixels, threshold);
}

void DirectRow(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t w) {
  DirectPixelsScalar(a, b, out, pixels, w);
}

void AverageRow(const uint32_t* s, uint32_t* d, int32_t pixels) { AveragePixelsScalar(s, d, pixels); }

#else

using D32 = hn::ScalableTag<uint32_t>;
using DU16 = hn::Repartition<uint16_t, D32>;
using DI16 = hn::Repartition<int16_t, D32>;
using DU64 = hn::Repartition<uint64_t, D32>;
using V32 = hn::Vec<D32>;
using VI = hn::Vec<DI16>;

// Channels B and R of each pixel.
HWY_INLINE VI LowChannels(V32 v) {
  const DU16 du;
  return hn::BitCast(DI16(), hn::And(hn::BitCast(du, v), hn::Set(du, 0x00FF)));
}

// Channels G and A of each pixel.
HWY_INLINE VI HighChannels(V32 v) { return hn::BitCast(DI16(), hn::ShiftRight<8>(hn::BitCast(DU16(), v))); }

HWY_INLINE V32 JoinChannels(VI lo, VI hi) {
  const DU16 du;
  return hn::BitCast(D32(), hn::Or(hn::BitCast(du, lo), hn::ShiftLeft<8>(hn::BitCast(du, hi))));
}

// The alpha of each pixel in both of its 16-bit lanes, taken from the (G, A) channels.
HWY_INLINE VI AlphaPairs(VI hi) {
  const V32 a = hn::ShiftRight<16>(hn::BitCast(D32(), hi));
  return hn::BitCast(DI16(), hn::Or(a, hn::ShiftLeft<16>(a)));
}

// (x * y) >> 8 for channel values 0 .. 255, exact in unsigned 16-bit lanes.
HWY_INLINE VI MulShift8(VI x, VI y) {
  const DU16 du;
  return hn::BitCast(DI16(), hn::ShiftRight<8>(hn::Mul(hn::BitCast(du, x), hn::BitCast(du, y))));
}

// x + ((y - x) * k) >> 7 with an arithmetic shift; |y - x| * k stays below 2^15.
HWY_INLINE VI Mix(VI x, VI y, VI k) { return hn::Add(x, hn::ShiftRight<7>(hn::Mul(hn::Sub(y, x), k))); }

// Kernel K on one half of the channels; High marks the (G, A) half.
template <int32_t K, bool High>
HWY_INLINE VI BlendHalf(VI s, VI d, VI a, VI k) {
  const DI16 di;
  if constexpr (K == bmNormal) return Mix(s, d, k);
  if constexpr (K == bmScreen) {
    const VI sw = MulShift8(s, a);
    return hn::Min(hn::Sub(hn::Add(sw, d), MulShift8(sw, d)), hn::Set(di, 255));
  }
  if constexpr (K == bmMultiply) return Mix(MulShift8(s, d), d, k);
  if constexpr (K == bmDifference) {
    const VI x = hn::Abs(hn::Sub(s, d));
    if constexpr (High) {
      // The alpha lane mixes the source alpha toward 0.
      const VI alphaLanes = hn::BitCast(di, hn::Set(D32(), 0xFFFF0000u));
      return Mix(hn::Or(hn::AndNot(alphaLanes, x), hn::And(alphaLanes, s)), hn::AndNot(alphaLanes, d), k);
    }
    return Mix(x, d, k);
  }
  if constexpr (K == bmLighten) return Mix(hn::Max(s, d), d, k);
  if constexpr (K == bmDarken) return Mix(hn::Min(s, d), d, k);
  return s;
}

template <int32_t K>
HWY_INLINE V32 BlendVector(VI sLo, VI sHi, V32 dst) {
  if constexpr (K == bmCopy) return JoinChannels(sLo, sHi);
  const VI a = AlphaPairs(sHi);
  if constexpr (K == bmAdd) {
    // Min(255, weighted + d) is a saturating byte add.
    const hn::Repartition<uint8_t, D32> d8;
    const V32 weighted = JoinChannels(MulShift8(sLo, a), MulShift8(sHi, a));
    return hn::BitCast(D32(), hn::SaturatedAdd(hn::BitCast(d8, weighted), hn::BitCast(d8, dst)));
  }
  const VI k = hn::ShiftRight<1>(hn::Sub(hn::Set(DI16(), 255), a));
  return JoinChannels(BlendHalf<K, false>(sLo, LowChannels(dst), a, k),
                      BlendHalf<K, true>(sHi, HighChannels(dst), a, k));
}

template <int32_t K, bool Multiply, bool Add>
void BlendRow(const TSourceStage& stage, const uint32_t* src, uint32_t* dst, int32_t pairs) {
  const D32 d32;
  const DI16 di;
  const DU64 d64;
  const V32 mul = hn::Set(d32, stage.mul), add = hn::Set(d32, stage.add);
  const VI mulLo = LowChannels(mul), mulHi = HighChannels(mul);
  const VI addLo = LowChannels(add), addHi = HighChannels(add);
  const VI max = hn::Set(di, 255);
  const auto pairAlpha = hn::Set(d64, 0xFF000000FF000000ull);
  const size_t n = size_t(pairs) * 2;
  const size_t lanes = hn::Lanes(d32);
  size_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    // Asking for both rows 1 KiB ahead keeps the loads flowing while the kernel computes.
    const size_t ahead = std::min(i + 256, n);
    hwy::Prefetch(src + ahead);
    hwy::Prefetch(dst + ahead);
    const V32 s = hn::LoadU(d32, src + i);
    // Pairs whose two source alphas are 0 keep the destination.
    const auto skip = hn::Eq(hn::And(hn::BitCast(d64, s), pairAlpha), hn::Zero(d64));
    if (hn::AllTrue(d64, skip)) continue;
    VI lo = LowChannels(s), hi = HighChannels(s);
    if constexpr (Multiply) {
      lo = MulShift8(lo, mulLo);
      hi = MulShift8(hi, mulHi);
    }
    if constexpr (Add) {
      lo = hn::Min(hn::Add(lo, addLo), max);
      hi = hn::Min(hn::Add(hi, addHi), max);
    }
    const V32 d = hn::LoadU(d32, dst + i);
    const V32 r = BlendVector<K>(lo, hi, d);
    if constexpr (K == bmScreen || K == bmAdd) {
      // A source alpha of 0 weights the source to 0: these kernels then give d by themselves.
      hn::StoreU(r, d32, dst + i);
    } else {
      hn::StoreU(hn::BitCast(d32, hn::IfThenElse(skip, hn::BitCast(d64, d), hn::BitCast(d64, r))), d32, dst + i);
    }
  }
  BlendPairsScalar(K, stage, src + i, dst + i, int32_t((n - i) / 2));
}

template <int32_t K>
void BlendRowStaged(const TSourceStage& stage, const uint32_t* src, uint32_t* dst, int32_t pairs) {
  if (stage.Multiplies()) {
    if (stage.Adds()) BlendRow<K, true, true>(stage, src, dst, pairs);
    else BlendRow<K, true, false>(stage, src, dst, pairs);
  } else {
    if (stage.Adds()) BlendRow<K, false, true>(stage, src, dst, pairs);
    else BlendRow<K, false, false>(stage, src, dst, pairs);
  }
}

void BlendPairsRow(int32_t kernel, const TSourceStage& stage, const uint32_t* src, uint32_t* dst, int32_t pairs) {
  switch (kernel) {
  case bmNormal: return BlendRowStaged<bmNormal>(stage, src, dst, pairs);
  case bmScreen: return BlendRowStaged<bmScreen>(stage, src, dst, pairs);
  case bmMultiply: return BlendRowStaged<bmMultiply>(stage, src, dst, pairs);
  case bmDifference: return BlendRowStaged<bmDifference>(stage, src, dst, pairs);
  case bmLighten: return BlendRowStaged<bmLighten>(stage, src, dst, pairs);
  case bmDarken: return BlendRowStaged<bmDarken>(stage, src, dst, pairs);
  case bmAdd: return BlendRowStaged<bmAdd>(stage, src, dst, pairs);
  default: return BlendRowStaged<bmCopy>(stage, src, dst, pairs);
  }
}

template <int32_t K>
void FillRow(uint32_t colour, const uint32_t* in, uint32_t* out, int32_t pairs) {
  const D32 d32;
  const V32 c = hn::Set(d32, colour);
  const VI lo = LowChannels(c), hi = HighChannels(c);
  const size_t n = size_t(pairs) * 2;
  const size_t lanes = hn::Lanes(d32);
  size_t i = 0;
  for (; i + lanes <= n; i += lanes) hn::StoreU(BlendVector<K>(lo, hi, hn::LoadU(d32, in + i)), d32, out + i);
  FillPairsScalar(K, colour, in + i, out + i, int32_t((n - i) / 2));
}

void FillPairsRow(int32_t kernel, uint32_t colour, const uint32_t* in, uint32_t* out, int32_t pairs) {
  switch (kernel) {
  case bmNormal: return FillRow<bmNormal>(colour, in, out, pairs);
  case bmScreen: return FillRow<bmScreen>(colour, in, out, pairs);
  case bmMultiply: return FillRow<bmMultiply>(colour, in, out, pairs);
  case bmDifference: return FillRow<bmDifference>(colour, in, out, pairs);
  case bmLighten: return FillRow<bmLighten>(colour, in, out, pairs);
  case bmDarken: return FillRow<bmDarken>(colour, in, out, pairs);
  case bmAdd: return FillRow<bmAdd>(colour, in, out, pairs);
  default: return FillRow<bmCopy>(colour, in, out, pairs);
  }
}

// The threshold mix: the weight toward b comes from a's alpha.
void MaskRow(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t threshold) {
  const D32 d32;
  const DI16 di;
  const VI t = hn::Set(di, int16_t(threshold));
  const VI zero = hn::Zero(di), max = hn::Set(di, 255);
  const size_t n = size_t(pixels), lanes = hn::Lanes(d32);
  size_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    const V32 va = hn::LoadU(d32, a + i), vb = hn::LoadU(d32, b + i);
    const VI aHi = HighChannels(va);
    // (alpha - threshold) * 8 lies within -2040 .. 2296.
    const VI w = hn::ShiftRight<1>(hn::Min(hn::Max(hn::ShiftLeft<3>(hn::Sub(AlphaPairs(aHi), t)), zero), max));
    hn::StoreU(JoinChannels(Mix(LowChannels(va), LowChannels(vb), w), Mix(aHi, HighChannels(vb), w)), d32, out + i);
  }
  MaskPixelsScalar(a + i, b + i, out + i, int32_t(n - i), threshold);
}

void DirectRow(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t w) {
  const D32 d32;
  const VI vw = hn::Set(DI16(), int16_t(w));
  const size_t n = size_t(pixels), lanes = hn::Lanes(d32);
  size_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    const V32 va = hn::LoadU(d32, a + i), vb = hn::LoadU(d32, b + i);
    hn::StoreU(JoinChannels(Mix(LowChannels(va), LowChannels(vb), vw), Mix(HighChannels(va), HighChannels(vb), vw)),
               d32, out + i);
  }
  DirectPixelsScalar(a + i, b + i, out + i, int32_t(n - i), w);
}

void AverageRow(const uint32_t* s, uint32_t* d, int32_t pixels) {
  const D32 d32;
  const V32 low7 = hn::Set(d32, 0x7F7F7F7Fu);
  const size_t n = size_t(pixels), lanes = hn::Lanes(d32);
  size_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    const V32 half = hn::And(hn::ShiftRight<1>(hn::LoadU(d32, s + i)), low7);
    hn::StoreU(hn::Add(half, hn::And(hn::ShiftRight<1>(hn::LoadU(d32, d + i)), low7)), d32, d + i);
  }
  AveragePixelsScalar(s + i, d + i, int32_t(n - i));
}

#endif

const char* TargetName() { return hwy::TargetName(HWY_TARGET); }

} // namespace HWY_NAMESPACE
} // namespace vel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vel {

HWY_EXPORT(BlendPairsRow);
HWY_EXPORT(FillPairsRow);
HWY_EXPORT(MaskRow);
HWY_EXPORT(DirectRow);
HWY_EXPORT(AverageRow);
HWY_EXPORT(TargetName);

void BlendPairs(int32_t kernel, const TSourceStage& stage, const uint32_t* src, uint32_t* dst, int32_t pairs) {
  HWY_DYNAMIC_DISPATCH(BlendPairsRow)(kernel, stage, src, dst, pairs);
}

void FillPairs(int32_t kernel, uint32_t colour, const uint32_t* in, uint32_t* out, int32_t pairs) {
  HWY_DYNAMIC_DISPATCH(FillPairsRow)(kernel, colour, in, out, pairs);
}

void MaskPixels(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t threshold) {
  HWY_DYNAMIC_DISPATCH(MaskRow)(a, b, out, pixels, threshold);
}

void DirectPixels(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t w) {
  HWY_DYNAMIC_DISPATCH(DirectRow)(a, b, out, pixels, w);
}

void AveragePixels(const uint32_t* s, uint32_t* d, int32_t pixels) { HWY_DYNAMIC_DISPATCH(AverageRow)(s, d, pixels); }

const char* PixelKernelTarget() { return HWY_DYNAMIC_DISPATCH(TargetName)(); }

} // namespace vel
#endif
