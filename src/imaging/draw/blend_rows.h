#pragma once
#include <cstdint>

#include "imaging/draw/blend_kernels.h"

// Row loops of the blend and fill kernels. Each works on `pairs` pairs of
// pixels; the dispatched forms run the best vector form of this machine and
// give the same bytes as the scalar forms.

namespace vel {

// For each pair of src: when both pixels have alpha 0 the pair of dst is kept;
// else both pass the source stage and the kernel into dst.
void BlendPairs(int32_t kernel, const TSourceStage& stage, const uint32_t* src, uint32_t* dst, int32_t pairs);
void BlendPairsScalar(int32_t kernel, const TSourceStage& stage, const uint32_t* src, uint32_t* dst,
                      int32_t pairs);

// out = kernel(colour, in) for every pixel of the pairs; in may equal out.
void FillPairs(int32_t kernel, uint32_t colour, const uint32_t* in, uint32_t* out, int32_t pairs);
void FillPairsScalar(int32_t kernel, uint32_t colour, const uint32_t* in, uint32_t* out, int32_t pairs);

// out = ThresholdMix(a, b, threshold) for `pixels` pixels (an even count).
void MaskPixels(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t threshold);
void MaskPixelsScalar(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t threshold);

// out = DirectMix(a, b, w) with w 0 .. 127.
void DirectPixels(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t w);
void DirectPixelsScalar(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t pixels, int32_t w);

// d = AveragePixel(s, d).
void AveragePixels(const uint32_t* s, uint32_t* d, int32_t pixels);
void AveragePixelsScalar(const uint32_t* s, uint32_t* d, int32_t pixels);

// The instruction set the dispatched forms run on (e.g. "AVX2").
const char* PixelKernelTarget();

} // namespace vel
