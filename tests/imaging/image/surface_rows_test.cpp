/*
 * Checks that the vector row converters to 565, 555, 24-bit and 32-bit surface formats write
 * exactly the bytes their scalar forms write. Random source pixels are converted at many counts
 * and at every source and output offset from 0 to 3 pixels.
 */
#include "imaging/image/surface_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vel {
namespace {

using TRow = void (*)(const uint32_t*, uint8_t*, int32_t);

TEST(SurfaceRows, VectorFormsWriteTheBytesOfTheScalarForms) {
  const struct {
    const char* name;
    TRow vector, scalar;
    int bytesPerPixel;
  } forms[] = {
      {"565", SurfaceRow565, SurfaceRow565Scalar, 2},
      {"555", SurfaceRow555, SurfaceRow555Scalar, 2},
      {"24", SurfaceRow24, SurfaceRow24Scalar, 3},
      {"32", SurfaceRow32, SurfaceRow32Scalar, 4},
  };
  std::mt19937 random(11);
  std::vector<uint32_t> source(300);
  // Seed 11 keeps the random input the same on every run.
  for (uint32_t& p : source) p = random();
  // Counts include zero and values just below, at and above multiples of 4, 8 and 16.
  for (const auto& form : forms)
    for (int32_t count : {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 33, 64, 65, 129, 255}) {
      // Offsets move the source and the output off any vector alignment.
      for (int32_t sourceOffset = 0; sourceOffset < 4; ++sourceOffset)
        for (int32_t outOffset = 0; outOffset < 4; ++outOffset) {
          // Both buffers start as 0x5A and are compared whole, so a vector form writing outside
          // its count fails too. 1200 bytes covers the largest case, 12 + 255 × 4 = 1032.
          std::vector<uint8_t> expected(1200, 0x5A), actual(1200, 0x5A);
          form.scalar(source.data() + sourceOffset, expected.data() + outOffset * form.bytesPerPixel, count);
          form.vector(source.data() + sourceOffset, actual.data() + outOffset * form.bytesPerPixel, count);
          ASSERT_EQ(actual, expected) << form.name << " count " << count << " offsets " << sourceOffset << ","
                                      << outOffset;
        }
    }
}

} // namespace
} // namespace vel
