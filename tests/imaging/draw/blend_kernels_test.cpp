/*
 * Checks the per-pixel blend kernels against values worked out by hand for modes 1 to 8. The
 * scalar and dispatched pair-row loops and FillPairs must agree with BlendPixel. Out-of-range mode
 * numbers map to a kernel through BlendKernelForMode. The test also covers how ApplySourceStage
 * weights a source, and that rows skip pairs whose two sources are both transparent.
 */
#include "imaging/draw/blend_kernels.h"

#include <gtest/gtest.h>

#include "imaging/draw/blend_rows.h"

namespace vel {
namespace {

struct KernelCase {
  uint32_t s, d;
  // Index mode - 1 holds the expected result of BlendPixel(mode, s, d).
  uint32_t expected[8]; // modes 1 .. 8
};

// Worked by hand from each mode's per-channel formula.
const KernelCase kKernelCases[] = {
    {0x80C04020, 0x40406080,
     {0x80C04020, 0x60814F4F, 0x70887488, 0x2F373B47, 0x41603F6F, 0x60816080, 0x40404F4F, 0x80A08090}},
    // Transparent black over opaque 200: 200 -> 198 and alpha 255 -> 253 where the source mixes.
    {0x00000000, 0xFFC8C8C8,
     {0x00000000, 0xFDC6C6C6, 0xFFC8C8C8, 0xFDC6C6C6, 0x00C8C8C8, 0xFFC8C8C8, 0xFDC6C6C6, 0xFFC8C8C8}},
    {0x80FF0000, 0xFF0000FF,
     {0x80FF0000, 0xBE81007D, 0xFF7F00FF, 0xBE00007D, 0x418100FF, 0xFF8100FF, 0xBE00007D, 0xFF7F00FF}},
    // Opaque white: add and screen give 254 + destination, saturated.
    {0xFFFFFFFF, 0x00010000,
     {0xFFFFFFFF, 0xFFFFFFFF, 0xFEFFFEFE, 0x00000000, 0xFFFEFFFF, 0xFFFFFFFF, 0x00010000, 0xFEFFFEFE}},
    {0x3CA05010, 0xC8306090,
     {0x3CA05010, 0xA64B5C71, 0xCC4F6C92, 0xA22B506F, 0x0E3F4C8C, 0xC84B6090, 0xA6305C71, 0xD6557293}},
};

TEST(BlendKernels, EachModeMatchesItsFormula) {
  for (const KernelCase& c : kKernelCases) {
    for (int32_t mode = 1; mode <= 8; ++mode) {
      uint32_t want = c.expected[mode - 1];
      EXPECT_EQ(BlendPixel(mode, c.s, c.d), want) << "mode " << mode << " s " << std::hex << c.s;
      // The row loops of both forms give the same bytes.
      const uint32_t src[2] = {c.s, 0xFF000000u};
      uint32_t scalar[2] = {c.d, c.d}, dispatched[2] = {c.d, c.d};
      // The default stage leaves the source unchanged, so the row result must equal BlendPixel.
      BlendPairsScalar(mode, TSourceStage(), src, scalar, 1);
      BlendPairs(mode, TSourceStage(), src, dispatched, 1);
      EXPECT_EQ(scalar[0], want) << "mode " << mode;
      EXPECT_EQ(dispatched[0], want) << "mode " << mode;
      // The fill reads and writes the same row, blending the colour over the pixel it holds, so
      // the result is BlendPixel applied to the previous answer.
      FillPairs(mode, c.s, dispatched, dispatched, 1);
      EXPECT_EQ(dispatched[0], BlendPixel(mode, c.s, want)) << "mode " << mode;
    }
  }
}

TEST(BlendKernels, ModeNumbersOutsideOneToEightCopy) {
  // The cases fit keeping a mode number's low seven bits and sending anything outside 1 to 8 to
  // mode 1. So 258 keeps 2 and 136 keeps 8, while 127 and -1 fall back to 1.
  const int32_t cases[][2] = {{0, 1}, {9, 1}, {127, 1}, {128, 1}, {130, 2}, {136, 8}, {258, 2}, {-1, 1}};
  for (const auto& c : cases) EXPECT_EQ(BlendKernelForMode(c[0]), c[1]) << c[0];
}

struct StageCase {
  uint32_t add, mul;
  int32_t opacity;
  uint32_t in, out;
};

TEST(SourceStage, MultipliesThenAdds) {
  // Each case gives add, mul, opacity, the input and the staged output. A multiplier channel of 0
  // clears that channel, as the third case shows.
  const StageCase cases[] = {
      {0, 0xFFFFFF, 255, 0xFFFFFFFF, 0xFFFFFFFF},  // all weights 255: left out
      {0, 0xFFFFFF, 254, 0xFFFFFFFF, 0xFDFEFEFE},  // opacity 254 takes 1 off every 255
      {0, 0x800000, 255, 0xFF804020, 0xFE400000},
      {0x102030, 0xFFFFFF, 255, 0x80F0F0F0, 0x80FFFFFF}, // add saturates, alpha untouched
      {0xFF000000, 0xFFFFFF, 255, 0x10000000, 0x10000000}, // add's alpha is not used
      {0x000001, 0x00FF00, 128, 0xFFFFFFFF, 0x7F00FE01},
  };
  for (const StageCase& c : cases) {
    EXPECT_EQ(ApplySourceStage(c.in, TSourceStage(c.add, c.mul, c.opacity)), c.out) << std::hex << c.in;
  }
}

// The pairs are (0,1) with both alphas 0, (2,3) with one alpha of 1, and (4,5) with both 0. Even
// with a non-identity stage, every mode must leave pixels 0, 1, 4 and 5 unwritten.
TEST(BlendRows, SkipsPairsWhoseSourcesAreBothTransparent) {
  const uint32_t src[6] = {0x00FFFFFF, 0x00000000, 0x00FFFFFF, 0x01000000, 0x00123456, 0x00654321};
  for (int32_t mode = 1; mode <= 8; ++mode) {
    uint32_t dst[6] = {1, 2, 3, 4, 5, 6};
    BlendPairs(mode, TSourceStage(0x101010, 0x808080, 200), src, dst, 3);
    EXPECT_EQ(dst[0], 1u);
    EXPECT_EQ(dst[1], 2u);
    EXPECT_EQ(dst[4], 5u);
    EXPECT_EQ(dst[5], 6u);
  }
}

} // namespace
} // namespace vel
