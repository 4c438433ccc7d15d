/*
 * Checks that each SIMD target of the Highway dispatcher gives byte-identical results to the
 * scalar forms. This covers pair blends and fills, mask, mix and average rows, and whole TARGB8888
 * draws. ForEachTarget forces one target at a time and checks that PixelKernelTarget reports it.
 * Random rows, offsets and source stages come from fixed seeds, so every target sees the same
 * inputs.
 */
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <random>
#include <vector>

#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_rows.h"
#include "imaging/pictures.h"

namespace vel {
namespace {

// Runs body once under each instruction set this machine and build offer.
template <class Body>
void ForEachTarget(Body body) {
  // Restricting dispatch to one target makes the next kernel call run that target. The assert
  // confirms the dispatcher really switched.
  for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    ASSERT_STREQ(PixelKernelTarget(), hwy::TargetName(target));
    body(hwy::TargetName(target));
  }
  // Passing 0 returns dispatch to the targets the machine normally offers.
  hwy::SetSupportedTargetsForTest(0);
}

// Builds the pixels as an n x 1 random picture and returns a copy of its row.
std::vector<uint32_t> RandomPixels(std::mt19937& rng, size_t n) {
  TARGB8888 picture;
  test::MakeRandomPicture(picture, int32_t(n), 1, rng);
  return picture.Store()->pixels;
}

// Each of add, mul and opacity leaves its identity value (0, 0xFFFFFF, 255) about one time in
// three. Opacity then falls in 1 to 255.
TSourceStage RandomStage(std::mt19937& rng) {
  uint32_t add = rng() % 3 == 0 ? rng() : 0;
  uint32_t mul = rng() % 3 == 0 ? rng() : 0xFFFFFF;
  int32_t opacity = rng() % 3 == 0 ? int32_t(rng() % 255) + 1 : 255;
  return TSourceStage(add, mul, opacity);
}

TEST(BlendVector, RowsMatchTheScalarForm) {
  ForEachTarget([](const char* target) {
    std::mt19937 rng(1234);
    // Modes 0 and 9 cover out-of-range numbers. Widths up to 67 with offsets 0 to 4 give
    // misaligned rows and vector tails. Passing width / 2 pairs leaves the last pixel of odd
    // widths unwritten, and the whole vectors, that pixel included, are still compared.
    for (int32_t mode = 0; mode <= 9; ++mode) {
      for (int32_t width = 1; width <= 67; ++width) {
        size_t srcOffset = rng() % 5, dstOffset = rng() % 5;
        std::vector<uint32_t> src = RandomPixels(rng, width + srcOffset);
        std::vector<uint32_t> scalar = RandomPixels(rng, width + dstOffset);
        std::vector<uint32_t> vector = scalar;
        TSourceStage stage = RandomStage(rng);
        BlendPairsScalar(mode, stage, src.data() + srcOffset, scalar.data() + dstOffset, width / 2);
        BlendPairs(mode, stage, src.data() + srcOffset, vector.data() + dstOffset, width / 2);
        ASSERT_EQ(vector, scalar) << target << " blend mode " << mode << " width " << width;

        uint32_t colour = rng();
        std::vector<uint32_t> in = RandomPixels(rng, width + srcOffset);
        // Both outputs start zeroed so that any pixel written by only one form shows up.
        scalar.assign(width + dstOffset, 0);
        vector.assign(width + dstOffset, 0);
        FillPairsScalar(mode, colour, in.data() + srcOffset, scalar.data() + dstOffset, width / 2);
        FillPairs(mode, colour, in.data() + srcOffset, vector.data() + dstOffset, width / 2);
        ASSERT_EQ(vector, scalar) << target << " fill mode " << mode << " width " << width;
      }
    }
  });
}

TEST(BlendVector, MaskMixAndAverageRowsMatchTheScalarForm) {
  ForEachTarget([](const char* target) {
    std::mt19937 rng(4321);
    for (int32_t pixels = 0; pixels <= 66; pixels += 2) {
      size_t offset = rng() % 5;
      std::vector<uint32_t> a = RandomPixels(rng, pixels + offset), b = RandomPixels(rng, pixels + offset);
      // Thresholds run from -32 to 255, including both ends, one random value and the boundary
      // pair -32 and -31.
      for (int32_t threshold : {-32, -31, 0, int32_t(rng() % 288) - 32, 255}) {
        std::vector<uint32_t> scalar(pixels + offset), vector(pixels + offset);
        MaskPixelsScalar(a.data() + offset, b.data() + offset, scalar.data() + offset, pixels, threshold);
        MaskPixels(a.data() + offset, b.data() + offset, vector.data() + offset, pixels, threshold);
        ASSERT_EQ(vector, scalar) << target << " mask " << threshold << " pixels " << pixels;
      }
      // Mix weights cover 0, 127, 63 and a random value in 0 to 127.
      for (int32_t w : {0, 63, int32_t(rng() % 128), 127}) {
        std::vector<uint32_t> scalar(pixels + offset), vector(pixels + offset);
        DirectPixelsScalar(a.data() + offset, b.data() + offset, scalar.data() + offset, pixels, w);
        DirectPixels(a.data() + offset, b.data() + offset, vector.data() + offset, pixels, w);
        ASSERT_EQ(vector, scalar) << target << " mix " << w << " pixels " << pixels;
      }
      // Averaging writes into its second row, so each form gets its own copy of b.
      std::vector<uint32_t> scalar = b, vector = b;
      AveragePixelsScalar(a.data() + offset, scalar.data() + offset, pixels);
      AveragePixels(a.data() + offset, vector.data() + offset, pixels);
      ASSERT_EQ(vector, scalar) << target << " average pixels " << pixels;
    }
  });
}

// Whole draws with random rectangles and positions: the scalar target of the
// dispatcher runs the scalar forms and gives the reference picture.
TEST(BlendVector, DrawsMatchTheScalarForm) {
  // One seeded run of every draw call. All of them accumulate into the same 67 x 23 destination,
  // so a single differing pixel spreads into the final comparison.
  auto drawAll = [](uint32_t seed) {
    std::mt19937 rng(seed);
    TARGB8888 src, dst;
    test::MakeRandomPicture(dst, 67, 23, rng);
    for (int32_t mode = 1; mode <= 8; ++mode) {
      for (int trial = 0; trial < 12; ++trial) {
        test::MakeRandomPicture(src, int32_t(rng() % 67) + 1, int32_t(rng() % 9) + 1, rng);
        // Coordinates fall from -4 to range + 3, so draws cross every edge of both pictures.
        auto coord = [&](int32_t range) { return int32_t(rng() % uint32_t(range + 8)) - 4; };
        int32_t x = coord(67), y = coord(23);
        int32_t l = coord(src.GetWidth()), t = coord(src.GetHeight());
        int32_t r = coord(src.GetWidth()), b = coord(src.GetHeight());
        uint32_t add = rng() % 2 ? rng() : 0, mul = rng() % 2 ? rng() : 0xFFFFFF;
        int32_t opacity = int32_t(rng() % 256);
        src.DrawBlend(&dst, x, y, l, t, r, b, add, mul, opacity, mode, 0, 23);
        src.DrawStretch(&dst, x, y, coord(67), coord(23), l, t, r, b, add, mul, opacity, mode, 0, 23);
        dst.FillRectBlend(x, y, coord(67), coord(23), rng(), mode, 0, 23);
        src.DrawMasked(&dst, x, y, l, t, r, b, add, mul, opacity, mode, 0, 23);
        src.DrawDirect(&dst, &src, x, y, l, t, r, b, int32_t(rng() % 256));
        src.DrawMaskedDirect(&dst, &dst, x, y, l, t, r, b, int32_t(rng() % 256));
        src.AverageInto(&dst, x, y, l, t, r, b);
        dst.FillRectMode(&dst, x, y, coord(67), coord(23), rng(), mode);
      }
    }
    return dst.Store()->pixels;
  };
  // Forcing the scalar target gives the reference picture.
  hwy::SetSupportedTargetsForTest(HWY_SCALAR);
  ASSERT_STREQ(PixelKernelTarget(), "SCALAR");
  std::vector<uint32_t> reference = drawAll(99);
  // The same seed replays the same draws under each target.
  ForEachTarget([&](const char* target) { EXPECT_EQ(drawAll(99), reference) << target; });
}

} // namespace
} // namespace vel
