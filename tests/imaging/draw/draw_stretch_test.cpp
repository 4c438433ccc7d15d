/*
 * Checks DrawStretch and DrawRotated against each other and against DrawBlend: an unscaled stretch
 * and whole turns must match the plain draws pixel for pixel. The other cases pin down the 12-bit
 * sampling steps, clipping, the inputs that draw nothing, and that calls with extreme integer
 * arguments return.
 */
#include <gtest/gtest.h>

#include <climits>

#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_kernels.h"
#include "imaging/pictures.h"

namespace vel {
namespace {

using test::MakePicture;
using test::Pixel;

constexpr uint32_t kBack = 0xFF000000;

TEST(DrawStretch, SameSizeIsDrawBlend) {
  std::mt19937 rng(3);
  TARGB8888 src, a, b;
  test::MakeRandomPicture(src, 9, 7, rng);
  MakePicture(a, 16, 16, kBack);
  MakePicture(b, 16, 16, kBack);
  // Rectangles are given by their edges, so 3..10 by 2..8 is 7 x 6, the same size as the source's
  // 1..8 by 1..7, and no scaling takes place.
  src.DrawStretch(&a, 3, 2, 10, 8, 1, 1, 8, 7, 0x010203, 0xC0C0C0, 180, bmScreen, 0, 16);
  src.DrawBlend(&b, 3, 2, 1, 1, 8, 7, 0x010203, 0xC0C0C0, 180, bmScreen, 0, 16);
  EXPECT_EQ(a.Store()->pixels, b.Store()->pixels);
}

TEST(DrawStretch, SamplesWithTwelveBitSteps) {
  TARGB8888 src, dst;
  src.SetSize(3, 2);
  src.Store()->pixels = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
  src.UpdateHasAlpha();
  MakePicture(dst, 8, 4, kBack);
  // 3 x 2 into 7 x 3: stepX = 3 * 4096 / 7 = 1755, stepY = 2 * 4096 / 3 = 2730.
  src.DrawStretch(&dst, 0, 0, 7, 3, 0, 0, 3, 2, 0, 0xFFFFFF, 255, bmCopy, 0, 4);
  const uint32_t row0[8] = {1, 1, 1, 2, 2, 3, 1, 0}; // the 7th column is the odd one left out
  const uint32_t rows[3] = {0, 0, 1};                // source row of each destination row
  for (int32_t y = 0; y < 3; ++y) {
    // The column is (x * 1755) >> 12 and the row is (y * 2730) >> 12; at x = 4, y = 2 that gives
    // column 1 and row 1, so the pixel holds 2 + 3 = 5.
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(Pixel(dst, x, y), 0xFF000000u + row0[x] + 3 * rows[y]) << x << "," << y;
    EXPECT_EQ(Pixel(dst, 6, y), kBack);
  }
  // Row 3 lies below the 3-row destination rectangle.
  EXPECT_EQ(Pixel(dst, 0, 3), kBack);
}

TEST(DrawStretch, ClipsAndSkipsTransparentPairs) {
  TARGB8888 src, dst;
  MakePicture(src, 4, 4, 0x00FFFFFF);
  src.Store()->Row(0)[3] = 0xFFFFFFFF;
  MakePicture(dst, 6, 6, kBack);
  // Twice the size, half of it left of the destination.
  src.DrawStretch(&dst, -4, 0, 4, 8, 0, 0, 4, 4, 0, 0xFFFFFF, 255, bmNormal, 0, 6);
  // After doubling, source column 3 lands on columns 2 and 3, since -4 + 3 * 2 = 2. The
  // transparent pixels around it leave kBack under bmNormal, and column 4 is past the rectangle.
  EXPECT_EQ(Pixel(dst, 2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(dst, 3, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(dst, 0, 0), kBack);
  EXPECT_EQ(Pixel(dst, 2, 2), kBack);
  EXPECT_EQ(Pixel(dst, 4, 0), kBack);
}

TEST(DrawStretch, ExtremeRectanglesAreSafe) {
  TARGB8888 src, dst;
  MakePicture(src, 4, 4, 0xFFFFFFFF);
  MakePicture(dst, 6, 6, kBack);
  // The first two calls only have to return; the third shows that the pictures still draw
  // afterwards.
  src.DrawStretch(&dst, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 4, 4, 0, 0xFFFFFF, 255, bmCopy, INT_MIN, INT_MAX);
  src.DrawStretch(&dst, 0, 0, 6, 6, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0xFFFFFF, 255, bmCopy, 0, 6);
  src.DrawStretch(&dst, 0, 0, 5, 5, 0, 0, 4, 4, 0, 0xFFFFFF, 255, bmCopy, 0, 6);
  EXPECT_EQ(Pixel(dst, 3, 3), 0xFFFFFFFFu);
}

TEST(DrawRotated, WholeTurnsAtScaleOneAreDrawBlend) {
  std::mt19937 rng(5);
  TARGB8888 src, a, b;
  test::MakeRandomPicture(src, 9, 7, rng);
  for (int32_t angle : {0, 4096, -8192}) {
    MakePicture(a, 16, 16, kBack);
    MakePicture(b, 16, 16, kBack);
    // Angles 0, 4096 and -8192 are whole turns and 4096 is scale one, so the result equals
    // DrawBlend placed at the centre less half of 9 x 7, rounded down.
    src.DrawRotated(&a, 8, 8, 4096, 4096, angle, 0, 0, 9, 7, 0x102030, 0xFFFFFF, 200, bmNormal, 0, 16);
    src.DrawBlend(&b, 8 - 4, 8 - 3, 0, 0, 9, 7, 0x102030, 0xFFFFFF, 200, bmNormal, 0, 16);
    EXPECT_EQ(a.Store()->pixels, b.Store()->pixels) << angle;
  }
}

TEST(DrawRotated, WholeTurnsScaledAreDrawStretch) {
  std::mt19937 rng(6);
  TARGB8888 src, a, b;
  test::MakeRandomPicture(src, 8, 6, rng);
  MakePicture(a, 32, 32, kBack);
  MakePicture(b, 32, 32, kBack);
  // A whole turn with scales 8192 and 6144 must equal a stretch into a 16 x 8 box about (16,16).
  src.DrawRotated(&a, 16, 16, 8192, 6144, 4096, 0, 0, 8, 6, 0, 0xFFFFFF, 255, bmAdd, 0, 32);
  src.DrawStretch(&b, 16 - 8, 16 - 4, 16 + 8, 16 + 4, 0, 0, 8, 6, 0, 0xFFFFFF, 255, bmAdd, 0, 32);
  EXPECT_EQ(a.Store()->pixels, b.Store()->pixels);
}

// A quarter turn of an opaque 8 x 4 picture stands 4 wide and 8 high about
// the centre; the rest of the destination is left alone.
TEST(DrawRotated, QuarterTurnCoversTheTurnedBox) {
  TARGB8888 src, dst;
  MakePicture(src, 8, 4, 0xFF808080);
  MakePicture(dst, 20, 20, kBack);
  // Angle 1024 is a quarter turn. (9,7) and (10,12) fall inside the turned box, while (5,10),
  // (14,10), (10,1) and (10,15) fall outside it.
  src.DrawRotated(&dst, 10, 10, 4096, 4096, 1024, 0, 0, 8, 4, 0, 0xFFFFFF, 255, bmCopy, 0, 20);
  EXPECT_EQ(Pixel(dst, 10, 10), 0xFF808080u);
  EXPECT_EQ(Pixel(dst, 9, 7), 0xFF808080u);
  EXPECT_EQ(Pixel(dst, 10, 12), 0xFF808080u);
  EXPECT_EQ(Pixel(dst, 5, 10), kBack);
  EXPECT_EQ(Pixel(dst, 14, 10), kBack);
  EXPECT_EQ(Pixel(dst, 10, 1), kBack);
  EXPECT_EQ(Pixel(dst, 10, 15), kBack);
}

TEST(DrawRotated, NothingForTinyScalesZeroOpacityOrEmptyRectangles) {
  TARGB8888 src, dst;
  MakePicture(src, 8, 4, 0xFF808080);
  MakePicture(dst, 20, 20, kBack);
  // Scale 1 is too small to draw anything, opacity 0 draws nothing, and a source rectangle running
  // from 8 to 8 is empty.
  src.DrawRotated(&dst, 10, 10, 1, 4096, 1024, 0, 0, 8, 4, 0, 0xFFFFFF, 255, bmCopy, 0, 20);
  src.DrawRotated(&dst, 10, 10, 4096, 4096, 1024, 0, 0, 8, 4, 0, 0xFFFFFF, 0, bmNormal, 0, 20);
  src.DrawRotated(&dst, 10, 10, 4096, 4096, 1024, 8, 0, 8, 4, 0, 0xFFFFFF, 255, bmCopy, 0, 20);
  for (uint32_t p : dst.Store()->pixels) EXPECT_EQ(p, kBack);
}

TEST(DrawRotated, ScriptSizedNumbersAreSafe) {
  TARGB8888 src, dst;
  MakePicture(src, 8, 4, 0xFF808080);
  MakePicture(dst, 20, 20, kBack);
  // These huge centres, scales and rectangles only have to return; no pixel is checked.
  src.DrawRotated(&dst, 10, 10, INT_MAX, INT_MAX, 1000, INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2, 0,
                  0xFFFFFF, 255, bmCopy, INT_MIN, INT_MAX);
  src.DrawRotated(&dst, INT_MAX, INT_MIN, 2, INT_MAX, 3000, 0, 0, 8, 4, 0, 0xFFFFFF, 255, bmCopy, INT_MIN, INT_MAX);
  src.DrawRotated(&dst, 10, 10, INT_MAX, INT_MAX, 4096, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0xFFFFFF, 255,
                  bmCopy, INT_MIN, INT_MAX);
  SUCCEED();
}

} // namespace
} // namespace vel
