/*
 * Tests TARGB8888's rectangle fills: blending a colour in place, adding two colours under a set
 * alpha, writing a kernel's result into a second picture, and shifting the picture with a fill
 * colour. Each result is compared against BlendPixel or a fixed word, and the neighbouring pixels
 * are checked to show where each fill stops.
 */
#include <gtest/gtest.h>

#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_kernels.h"
#include "imaging/pictures.h"

namespace vel {
namespace {

using test::MakePicture;
using test::Pixel;

constexpr uint32_t kBack = 0xFF204060;

TEST(FillRectBlend, CopiesOrBlendsTheColour) {
  struct Case {
    uint32_t colour;
    int32_t mode;
    uint32_t want;
  } cases[] = {
      {0x00112233, bmCopy, 0x00112233},                                  // copy writes even transparent colours
      {0x00112233, bmNormal, kBack},                                     // other modes: nothing at alpha 0
      {0xFF112233, bmNormal, 0xFF112233},                                // opaque normal is a copy
      {0x80FFFFFF, bmNormal, BlendPixel(bmNormal, 0x80FFFFFF, kBack)},
      {0x80FFFFFF, bmAdd, BlendPixel(bmAdd, 0x80FFFFFF, kBack)},
      {0x80FFFFFF, 130, BlendPixel(bmNormal, 0x80FFFFFF, kBack)},        // kernel from mode and 127
      {0xFF112233, 0, 0xFF112233},
  };
  for (const Case& c : cases) {
    TARGB8888 image;
    MakePicture(image, 6, 3, kBack);
    // Columns 1 and 2 of row 1 receive the colour; column 3, row 0 and row 2 keep kBack.
    image.FillRectBlend(4, 2, 1, 1, c.colour, c.mode, 0, 3);
    EXPECT_EQ(Pixel(image, 1, 1), c.want) << std::hex << c.colour << " mode " << std::dec << c.mode;
    EXPECT_EQ(Pixel(image, 2, 1), c.want);
    EXPECT_EQ(Pixel(image, 3, 1), kBack) << "odd width leaves its last column";
    EXPECT_EQ(Pixel(image, 1, 0), kBack);
    EXPECT_EQ(Pixel(image, 1, 2), kBack);
  }
}

TEST(FillRectAdd, AddsToTheColourAndSetsAlpha) {
  TARGB8888 image;
  MakePicture(image, 2, 1, kBack);
  // The channels of the two colours add with a cap, so red 0xF0 + 0x20 gives 0xFF and green 0x10 +
  // 0x30 gives 0x40; alpha becomes 0x7F whatever either colour holds.
  image.FillRectAdd(0, 0, 2, 1, 0x11F01020, 0xFF203040, 0x7F, bmCopy, 0, 1);
  EXPECT_EQ(Pixel(image, 0, 0), 0x7FFF4060u);
}

TEST(FillRectMode, WritesTheKernelOfAIntoB) {
  TARGB8888 a, b;
  MakePicture(a, 6, 4, kBack);
  MakePicture(b, 6, 4, 0);
  // b receives the bmScreen result of the colour over a's pixels; a itself stays kBack, and b
  // outside the 4 x 2 rectangle stays 0.
  a.FillRectMode(&b, 0, 0, 4, 2, 0x80FFFFFF, bmScreen);
  EXPECT_EQ(Pixel(b, 3, 1), BlendPixel(bmScreen, 0x80FFFFFF, kBack));
  EXPECT_EQ(Pixel(b, 4, 1), 0u);
  EXPECT_EQ(Pixel(b, 0, 2), 0u);
  EXPECT_EQ(Pixel(a, 0, 0), kBack);
}

// B smaller than the rectangle: only B's part is written, nothing past it.
TEST(FillRectMode, IsHeldToBsSize) {
  TARGB8888 a, b;
  MakePicture(a, 8, 8, kBack);
  MakePicture(b, 4, 3, 0);
  // All of the 4 x 3 b changes; the call with a null b only has to return.
  a.FillRectMode(&b, 0, 0, 8, 8, 0xFF010203, bmCopy);
  for (uint32_t p : b.Store()->pixels) EXPECT_EQ(p, 0xFF010203u);
  a.FillRectMode(nullptr, 0, 0, 8, 8, 0xFF010203, bmCopy);
}

TEST(ShiftWithFill, MovesThePictureAndFillsTheRest) {
  TARGB8888 image;
  MakePicture(image, 4, 2, kBack);
  image.Store()->Row(0)[0] = 0xFF0000FF;
  // The pixel at (0,0) moves by (2,1), and uncovered pixels such as (0,0) and (1,1) take the fill
  // colour.
  image.ShiftWithFill(2, 1, 0xFF00FF00);
  EXPECT_EQ(Pixel(image, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(image, 2, 1), 0xFF0000FFu);
  EXPECT_EQ(Pixel(image, 3, 1), kBack);
  EXPECT_EQ(Pixel(image, 1, 1), 0xFF00FF00u);
}

} // namespace
} // namespace vel
