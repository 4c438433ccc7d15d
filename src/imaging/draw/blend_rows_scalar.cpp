/*
 * Scalar row loops for blending, filling, threshold masking, direct mixing and averaging 32-bit
 * pixels. Blend and fill switch the run-time kernel number into a template argument. Blending also
 * picks one of four loops by whether the source stage multiplies and adds, so neither test runs
 * per pixel. The vector forms call these for tails shorter than a vector.
 */
#include "imaging/draw/blend_rows.h"

namespace vel {

namespace {

// Each pixel goes through the multiply and then the add, the same order ApplySourceStage uses.
template <int32_t K, bool Multiply, bool Add>
void BlendPairsWith(const TSourceStage& stage, const uint32_t* src, uint32_t* dst, int32_t pairs) {
  for (int32_t i = 0; i < pairs * 2; i += 2) {
    uint32_t s0 = src[i];
    uint32_t s1 = src[i + 1];
    // Only a pair whose two alphas are both 0 is skipped: alphas 0 and 1 send both pixels through
    // the stage and the kernel, and under bmCopy a transparent pair is kept rather than copied.
    if (((s0 | s1) & 0xFF000000u) == 0) continue;
    if constexpr (Multiply) {
      s0 = MultiplyStage(s0, stage.mul);
      s1 = MultiplyStage(s1, stage.mul);
    }
    if constexpr (Add) {
      s0 = AddStage(s0, stage.add);
      s1 = AddStage(s1, stage.add);
    }
    dst[i] = BlendPixel<K>(s0, dst[i]);
    dst[i + 1] = BlendPixel<K>(s1, dst[i + 1]);
  }
}

template <int32_t K>
void BlendPairsKernel(const TSourceStage& stage, const uint32_t* src, uint32_t* dst, int32_t pairs) {
  if (stage.Multiplies()) {
    if (stage.Adds()) BlendPairsWith<K, true, true>(stage, src, dst, pairs);
    else BlendPairsWith<K, true, false>(stage, src, dst, pairs);
  } else {
    if (stage.Adds()) BlendPairsWith<K, false, true>(stage, src, dst, pairs);
    else BlendPairsWith<K, false, false>(stage, src, dst, pairs);
  }
}

template <int32_t K>
void FillPairsKernel(uint32_t colour, const uint32_t* in, uint32_t* out, int32_t pairs) {
  // Each out[i] depends only on in[i], which is read first, so in may equal out; the colour gets
  // no source stage and no alpha skip.
  for (int32_t i = 0; i < pairs * 2; ++i) out[i] = BlendPixel<K>(colour, in[i]);
}

} // namespace

void BlendPairsScalar(int32_t kernel, const TSourceStage& stage, const uint32_t* src, uint32_t* dst,
                      int32_t pairs) {
  switch (kernel) {
  case bmNormal: return BlendPairsKernel<bmNormal>(stage, src, dst, pairs);
  case bmScreen: return BlendPairsKernel<bmScreen>(stage, src, dst, pairs);
  case bmMultiply: return BlendPairsKernel<bmMultiply>(stage, src, dst, pairs);
  case bmDifference: return BlendPairsKernel<bmDifference>(stage, src, dst, pairs);
  case bmLighten: return BlendPairsKernel<bmLighten>(stage, src, dst, pairs);
  case bmDarken: return BlendPairsKernel<bmDarken>(stage, src, dst, pairs);
  case bmAdd: return BlendPairsKernel<bmAdd>(stage, src, dst, pairs);
  // Any other number, bmCopy included, copies.
  default: return BlendPairsKernel<bmCopy>(stage, src, dst, pairs);
  }
}

void FillPairsScalar(int32_t kernel, uint32_t colour, const uint32_t* in, uint32_t* out, int32_t pairs) {
  switch (kernel) {
  case bmNormal: return FillPairsKernel<bmNormal>(colour, in, out, pairs);
  case bmScreen: return FillPairsKernel<bmScreen>(colour, in, out, pairs);
  case bmMultiply: return FillPairsKernel<bmMultiply>(colour, in, out, pairs);
  case bmDifference: return FillPairsKernel<bmDifference>(colour, in, out, pairs);
  case bmLighten: return FillPairsKernel<bmLighten>(colour, in, out, pairs);
  case bmDarken: return FillPairsKernel<bmDarken>(colour, in, out, pairs);
  case bmAdd: return FillPairsKernel<bmAdd>(colour, in, out, pairs);
  default: return FillPairsKernel<bmCopy>(colour, in, out, pairs);
  }
}

void MaskPixelsScalar(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t threshold) {
  for (int32_t i = 0; i < pixels; ++i) out[i] = ThresholdMix(a[i], b[i], threshold);
}

// With w = 64, a channel of 100 mixed toward 200 gives 100 + (100 * 64 >> 7) = 150; w = 0 gives a.
void DirectPixelsScalar(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t w) {
  for (int32_t i = 0; i < pixels; ++i) out[i] = DirectMix(a[i], b[i], w);
}

// Each byte is halved before the add, so low bits are lost: channels 255 and 1 average to 127 + 0
// = 127.
void AveragePixelsScalar(const uint32_t* s, uint32_t* d, int32_t pixels) {
  for (int32_t i = 0; i < pixels; ++i) d[i] = AveragePixel(s[i], d[i]);
}

} // namespace vel
