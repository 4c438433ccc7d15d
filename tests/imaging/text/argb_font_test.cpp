/*
 * Checks the TARGB8888Font slot, which holds either a system font drawn through a TSystemFontCache
 * over a fake rasteriser or a bitmap font read from a stream. Setting one kind drops the other. A
 * refused bitmap font leaves the slot with what it had. An empty slot or empty text reports a zero
 * extent without reaching the rasteriser.
 */
#include "imaging/text/argb_font.h"

#include "base/stream.h"
#include "imaging/fake_rasterizer.h"
#include "support/bitmap_font_writer.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Members are built in declaration order, so the rasteriser exists before the cache that takes it,
// and the cache before the slot.
struct TSlotFixture {
  test::TFakeRasterizer fake;
  TSystemFontCache cache{fake};
  TARGB8888Font slot{cache};
};

TMemoryStream GoodPart() {
  test::TBitmapFontPartSpec spec;
  spec.palette[1] = 0xFFFFFFFF;
  // One 4x4 glyph for 'A' uses palette entry 1, which is opaque white, so any pixel it draws is
  // non-zero.
  spec.SetGlyph('A', 0, 1, 128, 128, std::vector<uint8_t>(16, 1));
  const std::string bytes = test::WriteBitmapFontPart(spec);
  return TMemoryStream(bytes.data(), bytes.size());
}

TEST(ARGB8888Font, AnEmptySlotOrEmptyTextDrawsNothing) {
  TSlotFixture f;
  TPixelStore target(4, 4);
  TTextExtent extent{5, 5};
  // The extent starts at 5, 5 so the zeros that follow show the call reset it.
  f.slot.DrawString(target, 0, 0, "A", 4, 4, 0xFFFFFFFF, false, extent);
  EXPECT_EQ(extent.x, 0);
  EXPECT_EQ(extent.y, 0);
  f.slot.SetSystemFont("F", 0, 2, false);
  extent = {5, 5};
  f.slot.DrawString(target, 0, 0, "", 4, 4, 0xFFFFFFFF, false, extent);
  EXPECT_EQ(extent.x, 0);
  EXPECT_EQ(extent.y, 0);
  EXPECT_TRUE(f.fake.calls.empty());
}

TEST(ARGB8888Font, HoldsEitherASystemOrABitmapFont) {
  TSlotFixture f;
  // The leading '@' is not part of the reported face name; 3 is the style bits, 2 the anti-alias
  // level, and true turns centring on.
  f.slot.SetSystemFont("@Face", 3, 2, true);
  ASSERT_NE(f.slot.SystemFont(), nullptr);
  EXPECT_EQ(f.slot.FaceName(), "Face");
  EXPECT_EQ(f.slot.SystemFont()->StyleBits(), 3);
  EXPECT_TRUE(f.slot.SystemFont()->Centre());
  EXPECT_EQ(f.slot.SystemFont()->Style().colour[0], 0xFFFFFFFFu);

  TMemoryStream part = GoodPart();
  ASSERT_TRUE(f.slot.LoadBitmapFont("Game", &part, nullptr));
  EXPECT_EQ(f.slot.SystemFont(), nullptr);
  ASSERT_NE(f.slot.BitmapFont(), nullptr);
  EXPECT_EQ(f.slot.FaceName(), "Game");
  TPixelStore target(4, 4);
  TTextExtent extent;
  f.slot.DrawString(target, 0, 0, "A", 4, 4, 0xFFFFFFFF, false, extent);
  // An extent of 4 is the glyph's full 128/128 share of the 4-pixel cell, and the glyph inks its
  // bottom-right pixel.
  EXPECT_EQ(extent.x, 4);
  EXPECT_NE(target.Row(3)[3], 0u);

  TFontStyleBlock block{};
  block.colour[15] = 0xFFFFFFFF;
  f.slot.SetSystemFontStyled("Other", 0, 4, block, false);
  EXPECT_EQ(f.slot.BitmapFont(), nullptr);
  EXPECT_EQ(f.slot.FaceName(), "Other");
  EXPECT_EQ(f.slot.SystemFont()->Style().colour[15], 0xFFFFFFFFu);
  EXPECT_EQ(f.slot.SystemFont()->AntiAliasLevel(), 4);
}

TEST(ARGB8888Font, MissingOrRefusedBitmapFontsLeaveTheSlotAsItWas) {
  TSlotFixture f;
  f.slot.SetSystemFont("Face", 0, 2, false);
  EXPECT_FALSE(f.slot.LoadBitmapFont("Game", nullptr, nullptr));
  TMemoryStream truncated(std::vector<uint8_t>(100, 0));
  // Neither a null stream nor 100 zero bytes loads, and the system font set above must survive
  // both.
  EXPECT_FALSE(f.slot.LoadBitmapFont("Game", &truncated, nullptr));
  ASSERT_NE(f.slot.SystemFont(), nullptr);
  EXPECT_EQ(f.slot.FaceName(), "Face");
}

} // namespace
} // namespace vel
