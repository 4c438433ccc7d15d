/*
 * Tests TARGB8888 drawing and blending into another image. Draws write only whole pixel pairs, and
 * swapped source edges give the same rectangle. A source that reports no alpha is copied only at
 * full opacity, and transparent pairs are skipped under a colour stage. Drawing does nothing at
 * zero opacity or without a destination. The last two arguments bound the rows written, and
 * interlacing writes only rows of one phase.
 */
#include <gtest/gtest.h>

#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_kernels.h"
#include "imaging/draw/interlace.h"
#include "imaging/pictures.h"

namespace vel {
namespace {

using test::MakePicture;
using test::Pixel;

constexpr uint32_t kBack = 0xFF102030;

// Columns of row y that differ from the background.
int32_t ChangedColumns(const TARGB8888& image, int32_t y) {
  // Counts the pixels of row y that no longer hold kBack.
  int32_t n = 0;
  for (int32_t x = 0; x < image.GetWidth(); ++x) n += Pixel(image, x, y) != kBack;
  return n;
}

TEST(Draw, WritesWholePairsOnly) {
  // Each case gives the source width and the columns expected to change. The width rounds down to
  // even, so widths 1, 3 and 7 change 0, 2 and 6 columns.
  const int32_t cases[][2] = {{1, 0}, {2, 2}, {3, 2}, {4, 4}, {7, 6}};
  for (const auto& c : cases) {
    TARGB8888 src, dst;
    MakePicture(src, c[0], 1, 0xFFFFFFFF);
    MakePicture(dst, 10, 1, kBack);
    src.Draw(&dst, 1, 0, 0, 0, c[0], 1);
    EXPECT_EQ(ChangedColumns(dst, 0), c[1]) << "width " << c[0];
    if (c[1] > 0) {
      EXPECT_EQ(Pixel(dst, 1, 0), 0xFFFFFFFFu);
    }
  }
}

TEST(Draw, SwappedSourceEdgesDrawTheSameRectangle) {
  TARGB8888 src, a, b;
  std::mt19937 rng(7);
  test::MakeRandomPicture(src, 8, 6, rng);
  MakePicture(a, 12, 12, kBack);
  MakePicture(b, 12, 12, kBack);
  // The source rectangle is given as (1,1)-(7,5) in one draw and (7,5)-(1,1) in the other.
  src.DrawBlend(&a, 2, 3, 1, 1, 7, 5, 0x102030, 0x80C0FF, 200, bmNormal, 0, 12);
  src.DrawBlend(&b, 2, 3, 7, 5, 1, 1, 0x102030, 0x80C0FF, 200, bmNormal, 0, 12);
  EXPECT_EQ(a.Store()->pixels, b.Store()->pixels);
}

// A source that claims to have no alpha: mode 2 at full opacity copies it as it
// is; at 254 it blends and leaves transparent pairs alone.
TEST(DrawBlend, NormalWithoutAlphaCopiesOnlyAtFullOpacity) {
  TARGB8888 src, dst;
  MakePicture(src, 4, 1, 0x00FFFFFF);
  src.Store()->pixels[2] = 0xFFFFFFFF;
  src.OnHasAlpha = [] { return false; };

  MakePicture(dst, 4, 1, kBack);
  // Full opacity with the identity stage copies the row as it is, transparent pixels included.
  src.DrawBlend(&dst, 0, 0, 0, 0, 4, 1, 0, 0xFFFFFF, 255, bmNormal, 0, 1);
  EXPECT_EQ(dst.Store()->pixels, (std::vector<uint32_t>{0x00FFFFFF, 0x00FFFFFF, 0xFFFFFFFF, 0x00FFFFFF}));

  MakePicture(dst, 4, 1, kBack);
  // At 254 the first pair has two transparent sources and is skipped, keeping kBack.
  src.DrawBlend(&dst, 0, 0, 0, 0, 4, 1, 0, 0xFFFFFF, 254, bmNormal, 0, 1);
  EXPECT_EQ(Pixel(dst, 0, 0), kBack);
  EXPECT_EQ(Pixel(dst, 1, 0), kBack);
  // The opaque pixel is staged to 0xFDFEFEFE, its transparent partner mixes 127/128 toward the back.
  EXPECT_EQ(Pixel(dst, 2, 0), BlendPixel(bmNormal, 0xFDFEFEFE, kBack));
  EXPECT_EQ(Pixel(dst, 3, 0), BlendPixel(bmNormal, 0x00FEFEFE, kBack));
}

TEST(DrawBlend, CopyModeWithAColourStageSkipsTransparentPairs) {
  TARGB8888 src, dst;
  MakePicture(src, 2, 1, 0x00FFFFFF);
  MakePicture(dst, 2, 1, kBack);
  // An add of 0x000001 makes the stage non-identity, so the transparent pair is skipped. With the
  // identity stage the same copy writes the transparent pixels.
  src.DrawBlend(&dst, 0, 0, 0, 0, 2, 1, 0x000001, 0xFFFFFF, 255, bmCopy, 0, 1);
  EXPECT_EQ(Pixel(dst, 0, 0), kBack);
  src.DrawBlend(&dst, 0, 0, 0, 0, 2, 1, 0, 0xFFFFFF, 255, bmCopy, 0, 1);
  EXPECT_EQ(Pixel(dst, 0, 0), 0x00FFFFFFu);
}

TEST(DrawBlend, NothingAtZeroOpacityOrWithoutDestination) {
  TARGB8888 src, dst, empty;
  MakePicture(src, 4, 4, 0xFFFFFFFF);
  MakePicture(dst, 4, 4, kBack);
  // Zero opacity, a null destination, an empty destination and an empty source must each leave dst
  // untouched.
  src.DrawBlend(&dst, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 0, bmCopy, 0, 4);
  src.DrawBlend(nullptr, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 255, bmCopy, 0, 4);
  src.DrawBlend(&empty, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 255, bmCopy, 0, 4);
  empty.DrawBlend(&dst, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 255, bmCopy, 0, 4);
  for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(ChangedColumns(dst, y), 0);
}

TEST(DrawBlend, RowWindowLimitsTheRowsWritten) {
  TARGB8888 src, dst;
  MakePicture(src, 2, 1200, 0xFFFFFFFF);
  MakePicture(dst, 2, 1200, kBack);
  // The row window is [0, 1024), so row 1023 is written and row 1024 onward is not.
  src.DrawBlend(&dst, 0, 0, 0, 0, 2, 1200, 0, 0xFFFFFF, 255, bmCopy, 0, 1024);
  EXPECT_EQ(ChangedColumns(dst, 1023), 2);
  EXPECT_EQ(ChangedColumns(dst, 1024), 0);
  EXPECT_EQ(ChangedColumns(dst, 1199), 0);

  MakePicture(dst, 2, 20, kBack);
  // The draw covers rows 5 to 14, but the window [8, 12) keeps only rows 8 to 11.
  src.DrawBlend(&dst, 0, 5, 0, 0, 2, 10, 0, 0xFFFFFF, 255, bmCopy, 8, 12);
  for (int32_t y = 0; y < 20; ++y) EXPECT_EQ(ChangedColumns(dst, y), y >= 8 && y < 12 ? 2 : 0) << y;
}

// Draw and FillRect reach every row of a destination taller than 1024 lines.
TEST(DrawBlend, DefaultRowWindowIsTheDestinationHeight) {
  TARGB8888 src, dst;
  MakePicture(src, 2, 1200, 0xFFFFFFFF);
  MakePicture(dst, 2, 1200, kBack);
  // Draw and FillRect take no row window, yet must still reach row 1199.
  src.Draw(&dst, 0, 0, 0, 0, 2, 1200);
  EXPECT_EQ(ChangedColumns(dst, 1199), 2);

  MakePicture(dst, 2, 1200, kBack);
  dst.FillRect(0, 0, 2, 1200, 0xFFFFFFFF);
  EXPECT_EQ(ChangedColumns(dst, 1199), 2);
}

TEST(DrawBlend, InterlaceWritesRowsOfThePhase) {
  TARGB8888 src, dst;
  MakePicture(src, 2, 4, 0xFFFFFFFF);
  MakePicture(dst, 2, 20, kBack);
  // With phase 1 inside the scope, only odd rows are written. The draw at rows 10 to 13 touches 11
  // and 13, and the fill at rows 0 to 3 touches 1 and 3.
  SetInterlacePhase(1);
  {
    TInterlaceScope interlace(true);
    src.DrawBlend(&dst, 0, 10, 0, 0, 2, 4, 0, 0xFFFFFF, 255, bmCopy, 0, 20);
    dst.FillRectBlend(0, 0, 2, 4, 0xFFFFFFFF, bmNormal, 0, 20);
  }
  // The phase is set outside the scope, so it is put back to 0 for the tests that follow.
  SetInterlacePhase(0);
  for (int32_t y = 0; y < 20; ++y)
    EXPECT_EQ(ChangedColumns(dst, y), y == 1 || y == 3 || y == 11 || y == 13 ? 2 : 0) << y;
}

} // namespace
} // namespace vel
