/*
 * Entry points for the row loops that always run the scalar blend and fill forms and report their
 * instruction set as "scalar".
 */
#include "imaging/blend_rows.h"

namespace vel {

void BlendPairs(int32_t kernel, const TSourceStage& stage, const uint32_t* src, uint32_t* dst, int32_t pairs) {
  BlendPairsScalar(kernel, stage, src, dst, pairs);
}

void FillPairs(int32_t kernel, uint32_t colour, const uint32_t* in, uint32_t* out, int32_t pairs) {
  FillPairsScalar(kernel, colour, in, out, pairs);
}

const char* PixelKernelTarget() { return "scalar"; }

} // namespace vel
