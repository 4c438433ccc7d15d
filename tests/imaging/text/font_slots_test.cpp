/*
 * Checks TFontSlots, which installs itself as the global text slots while it lives and starts
 * every slot on the same system font. ApplyFontSettings reconfigures it from TSystemData. A bitmap
 * font named in the settings is found as system/font/<name>.of inside the folder given to
 * TInFolder. The last case draws without a fake rasteriser, through the slots' glyph cache.
 */
#include "imaging/text/font_slots.h"

#include "imaging/fake_rasterizer.h"
#include "platform/sjis.h"
#include "support/bitmap_font_writer.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

int32_t Ink(const TPixelStore& store) {
  int32_t ink = 0;
  for (uint32_t p : store.pixels) ink += p != 0;
  return ink;
}

TEST(FontSlots, StartAsGothicAndServeDrawTextWhileTheyLive) {
  {
    TFontSlots slots(std::make_unique<test::TFakeRasterizer>());
    EXPECT_EQ(InstalledTextSlots(), &slots);
    for (int32_t i = 0; i < kFontSlotCount; ++i) {
      const TSystemFont* font = slots.Font(i)->SystemFont();
      ASSERT_NE(font, nullptr) << i;
      EXPECT_EQ(font->Face(), Sjis("ＭＳ ゴシック"));
      EXPECT_EQ(font->StyleBits(), 0);
      EXPECT_EQ(font->AntiAliasLevel(), 2);
      EXPECT_FALSE(font->Centre());
      // Slot and Font return the same object for every index in range.
      EXPECT_EQ(slots.Slot(i), slots.Font(i));
    }
    EXPECT_EQ(slots.Slot(-1), nullptr);
    EXPECT_EQ(slots.Slot(kFontSlotCount), nullptr);
  }
  EXPECT_EQ(InstalledTextSlots(), nullptr);
}

TEST(FontSlots, SettingsSetUpGameAndSystemFonts) {
  test::TBitmapFontPartSpec part;
  part.SetGlyph('A', 0, 1, 128, 128, std::vector<uint8_t>(16, 1));
  test::TTempDir dir;
  dir.Write("system/font/Game.of", test::WriteBitmapFontPart(part));
  // This copy is cut to 70000 bytes, so loading it is refused.
  dir.Write("system/font/Bad.of", test::WriteBitmapFontPart(part).substr(0, 70000));
  test::TInFolder inFolder(dir.Path());

  TFontSlots slots(std::make_unique<test::TFakeRasterizer>());
  TSystemData config;
  config.Font[0] = {2, 2, 0x123456, ""};
  config.FontChoices[1] = {{"Game", true}};
  config.Font[1] = {1, 0, 0, "Game"};
  config.FontChoices[2] = {{"Bad", true}};
  config.Font[2] = {1, 0, 0, "Bad"};
  ApplyFontSettings(config, slots);

  const TSystemFont* first = slots.Font(0)->SystemFont();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->AntiAliasLevel(), 4);
  EXPECT_EQ(first->Style().colour[0], 0x66123456u);
  EXPECT_TRUE(slots.HasBitmapFont(1));
  EXPECT_EQ(slots.FaceName(1), "Game");
  // A refused game font leaves the slot's system font in place.
  EXPECT_FALSE(slots.HasBitmapFont(2));
  EXPECT_EQ(slots.FaceName(2), Sjis("ＭＳ ゴシック"));
}

TEST(FontSlots, InstalledFontsDrawThroughTheCache) {
  // No rasteriser is passed in here.
  TFontSlots slots;
  TPixelStore target(64, 32);
  TTextExtent extent;
  slots.Font(0)->DrawString(target, 0, 0, Sjis("あ"), 24, 24, 0xFFFFFFFF, false, extent);
  // A 24-pixel glyph must ink more than 40 pixels; the advance may be off by a few pixels either
  // way.
  EXPECT_GT(Ink(target), 40);
  EXPECT_NEAR(extent.x, 24, 3);
  EXPECT_EQ(extent.y, 24);

  const int64_t rasterized = slots.Cache().RasterizedCount();
  slots.Font(0)->DrawString(target, 30, 0, Sjis("あ"), 24, 24, 0xFFFFFFFF, false, extent);
  // The same character at the same size comes from the cache, so the rasterised count does not
  // grow.
  EXPECT_EQ(slots.Cache().RasterizedCount(), rasterized);

  slots.Font(0)->DrawString(target, 0, 0, "A", 24, 24, 0xFFFFFFFF, false, extent);
  // A half-width character advances about half the cell.
  EXPECT_NEAR(extent.x, 12, 2);
}

} // namespace
} // namespace vel
