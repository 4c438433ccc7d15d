/*
 * Tests how ARGB images convert to the thumbnail bitmaps that saves hold and back again. Size and
 * pixels must survive both ways, empty must stay empty, and a thumbnail written as a 5-5-5 bitmap
 * must load back as an image.
 */
#include "script/saves/thumbnail_image.h"

#include "base/stream.h"
#include "imaging/image/image_codecs.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(ThumbnailImage, CarriesThePixelsBothWays) {
  TARGB8888 image;
  image.SetSize(3, 2);
  image.Store()->pixels = {0xFF102030, 0x80405060, 0x00708090, 0xFFFFFFFF, 0xFF000000, 0x12345678};
  const TThumbnailBitmap thumbnail = ThumbnailFromImage(image);
  ASSERT_EQ(thumbnail.Width(), 3);
  ASSERT_EQ(thumbnail.Height(), 2);
  EXPECT_EQ(thumbnail.Pixels(), image.Store()->pixels);

  TARGB8888 back;
  const uint32_t id = back.Id();
  AssignThumbnail(back, thumbnail);
  EXPECT_EQ(back.Store()->pixels, image.Store()->pixels);
  EXPECT_TRUE(back.HasAlpha());
  // Assigning a thumbnail must give the image a new Id.
  EXPECT_NE(back.Id(), id);
}

TEST(ThumbnailImage, EmptyStaysEmpty) {
  TARGB8888 empty;
  EXPECT_TRUE(ThumbnailFromImage(empty).Empty());
  TARGB8888 image;
  image.SetSize(2, 2);
  AssignThumbnail(image, TThumbnailBitmap());
  // An empty thumbnail empties an image that already had a size.
  EXPECT_TRUE(image.Empty());
}

TEST(ThumbnailImage, SavedThumbnailLoadsAsAnImage) {
  TARGB8888 image;
  image.SetSize(2, 2);
  image.Store()->pixels = {0xFFF80000, 0xFF07C000, 0xFF0000F8, 0x80FFFFFF};
  TMemoryStream bmp;
  WriteBmp555(ThumbnailFromImage(image), bmp);
  bmp.SetPosition(0);
  TARGB8888 loaded;
  ASSERT_TRUE(loaded.LoadFromStream(&bmp, "$$$saveimage,slot.bmp"));
  // Each channel keeps five bits and loses alpha. 0xF8 loads as 0xFF; green 0xC0 (bits 11000)
  // loads as 0xC6, its top bits repeated below; the 0x07 bits are dropped; alpha 0x80 loads as
  // 0xFF.
  EXPECT_EQ(loaded.Store()->pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFF00C600, 0xFF0000FF, 0xFFFFFFFF}));
}

} // namespace
} // namespace vel
