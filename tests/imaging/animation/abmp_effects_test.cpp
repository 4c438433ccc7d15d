/*
 * Tests the effect strings on a 4 x 2 picture that is red on the left and blue on the right. Each
 * case applies one string and then checks two opposite corner pixels. A second test feeds extreme
 * or missing numbers and only requires the width to survive. A third test expects image data to
 * keep a separate effect image and rebuild it only when the effect text changes by more than case,
 * returning the plain picture when the text is empty.
 */
#include "imaging/animation/abmp_effects.h"
#include "imaging/animation/abmp_tree.h"
#include "imaging/image/argb_image.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// A 4 x 2 picture: left half red, right half blue.
void SplitPicture(TARGB8888& image) {
  image.SetSize(4, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) image.Store()->Row(y)[x] = x < 2 ? 0xFFFF0000 : 0xFF0000FF;
}

uint32_t At(const TARGB8888& image, int32_t x, int32_t y) { return image.Store()->Row(y)[x]; }

TEST(ABMPEffects, StringItemsRunInOrderWithDefaults) {
  struct Case {
    const char* text;
    uint32_t left, right;
  };
  // Items are separated by backslashes and their names ignore case, so two mirrors cancel each
  // other out; a bare "range", an unknown name and empty items leave the picture as it was.
  const Case cases[] = {
      {"mirror,1", 0xFF0000FF, 0xFFFF0000},
      {"MIRROR,1\\mirror,1", 0xFFFF0000, 0xFF0000FF},
      {"mirror,2", 0xFFFF0000, 0xFF0000FF},   // only 1 means on
      {"mirror,x,1", 0xFFFF0000, 0xFF0000FF}, // vertical only: rows are equal
      {"toneline,0,0,255,0", 0xFF000000, 0xFF000000},
      {"range", 0xFFFF0000, 0xFF0000FF},
      {"color,16777215,9", 0xFFFF0000, 0xFF0000FF}, // filter numbers past 5 do nothing
      {"unknown,1\\\\", 0xFFFF0000, 0xFF0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TARGB8888 image;
    SplitPicture(image);
    ApplyEffectString(image, c.text);
    // The corners (0,0) and (3,1) differ only horizontally, so a vertical-only mirror leaves both
    // of them unchanged.
    EXPECT_EQ(At(image, 0, 0), c.left);
    EXPECT_EQ(At(image, 3, 1), c.right);
  }
}

TEST(ABMPEffects, HugeAndBrokenNumbersStaySafe) {
  for (const char* text : {"blur,99999999999,-2147483648", "zoom,2147483647,-2147483648,2147483647",
                           "gamma,-5", "bright,2147483647,-2147483648", "chroma,2147483647", "toneline,,,,"}) {
    SCOPED_TRACE(text);
    TARGB8888 image;
    SplitPicture(image);
    ApplyEffectString(image, text);
    // The effects' own results are not checked here; the test only needs each call to return with
    // the picture still 4 pixels wide.
    EXPECT_EQ(image.GetWidth(), 4);
  }
}

TEST(ABMPEffects, ImageDataRebuildsTheEffectImageOnChange) {
  TARGB8888 picture;
  SplitPicture(picture);
  TABMPImageData10 item(nullptr, "ImgDat0", 0);
  item.SetImage(&picture);
  const TARGB8888* plain = item.GetImage();
  EXPECT_EQ(At(*plain, 0, 0), 0xFFFF0000u);
  item.SetEffect("Mirror,1");
  const TARGB8888* mirrored = item.GetImage();
  // The effect produces a separate image object, so the pointer changes while the source stays
  // red.
  EXPECT_NE(mirrored, plain);
  EXPECT_EQ(At(*mirrored, 0, 0), 0xFF0000FFu);
  item.SetEffect("mirror,1"); // same text ignoring case: kept
  EXPECT_EQ(item.GetImage(), mirrored);
  item.SetEffect("");
  EXPECT_EQ(item.GetImage(), plain);
  // Applying and clearing effects never changes the source picture.
  EXPECT_EQ(At(picture, 0, 0), 0xFFFF0000u);
}

} // namespace
} // namespace vel
