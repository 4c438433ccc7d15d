/*
 * Checks the glyph blending helpers and TSystemFont's drawing against a fake rasterizer. MixPixel
 * and ComposeGlyphPixel are tested as pure functions on packed 32-bit pixels. The font tests call
 * Set, then DrawText on a small TPixelStore, and read back the pixels, the reported extent and the
 * calls the fake recorded. The fake's ink callback and advance decide every expected value.
 */
#include "imaging/text/system_font.h"

#include "imaging/text/glyph_pixels.h"

#include "imaging/fake_rasterizer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vel {
namespace {

using test::TFakeRasterizer;

// A fake whose glyphs have one inked pixel of coverage 200 at (0, 0) and
// advance half the cell width.
struct TDotFont {
  // Members are built in declaration order, so the fake exists before the cache binds to it, and
  // the cache exists before the font does.
  TFakeRasterizer fake;
  TSystemFontCache cache{fake};
  TSystemFont font{cache};

  TDotFont() {
    fake.ink = [](int32_t x, int32_t y, uint32_t) -> uint8_t { return x == 0 && y == 0 ? 200 : 0; };
    fake.advancePercent = 50;
  }
};

TEST(MixPixel, EqualsTheShiftedDifferenceOnEveryChannel) {
  for (uint32_t d = 0; d < 256; ++d)
    for (uint32_t s = 0; s < 256; ++s)
      for (uint32_t w = 0; w < 128; w += 3) {
        // The shift is arithmetic, so a negative difference rounds towards minus infinity; w steps
        // by 3 through 0 to 126.
        const uint32_t expected = uint32_t(int32_t(d) + ((int32_t(s) - int32_t(d)) * int32_t(w) >> 7));
        // Bytes 3 and 0 hold d and s, and byte 1 holds their complements, so the difference runs
        // the other way there. Byte 2 stays zero, so a carry between channels would show.
        const uint32_t mixed = MixPixel(d * 0x01000001u | (255 - d) << 8, s * 0x01000001u | (255 - s) << 8, w);
        const uint32_t other = uint32_t(int32_t(255 - d) + ((int32_t(d) - int32_t(s)) * int32_t(w) >> 7));
        ASSERT_EQ(mixed, expected * 0x01000001u | other << 8) << d << " " << s << " " << w;
      }
}

TEST(ComposeGlyphPixel, TransparentTargetsTakeTheColourOpaqueOnesMixByHalfTheCoverage) {
  const struct {
    uint32_t d, c, g, expected;
  } cases[] = {
      {0x00123456, 0x80FF4020, 128, 0x40FE3F1F}, // alpha c.a*g shr 8, colours c*255 shr 8
      {0x80102030, 0xFFF0E0D0, 255, 0xFEEEDECE}, // weight 127 on every channel, alpha too
      {0xFF808080, 0xFF000000, 2, 0xFF7F7F7F},   // weight 1: arithmetic shift rounds down
      {0xFF808080, 0xFF000000, 1, 0xFF808080},   // weight 0
  };
  // The weight is the coverage shifted right by one: 255 gives 127, 2 gives 1 and 1 gives 0.
  for (const auto& c : cases) EXPECT_EQ(ComposeGlyphPixel(c.d, c.c, c.g), c.expected) << std::hex << c.d;
}

TEST(SystemFont, DrawsEachLayerInItsColourWeightAndOffset) {
  for (bool centre : {false, true}) {
    TDotFont f;
    TFontStyleBlock block{};
    block.colour[0] = 0x80FF0000; // own red, opacity from the text colour
    block.x[0] = 1;
    block.y[0] = 1;
    block.weight[0] = 3;
    block.flags[0] = 1;
    block.colour[1] = 0xFFFFFFFF; // the text colour
    block.colour[2] = 0x00FFFFFF; // no opacity: skipped
    block.weight[2] = 7;
    // Set strips the leading @, and the rasterizer is asked for the stripped name.
    f.font.Set("@Face", 0, 1, block, centre);
    EXPECT_EQ(f.font.Face(), "Face");

    TPixelStore target(8, 4);
    TTextExtent extent;
    f.font.DrawText(target, 0, 0, "A", 4, 2, 0xFF00FF00, false, extent);
    const int32_t shift = centre ? 1 : 0; // (cell 4 - advance 2) div 2
    // Layer 0 lands one pixel right and down: red becomes FE (255 * 255 >> 8), and alpha 0x64 is
    // 0x80 * 200 >> 8.
    EXPECT_EQ(target.Row(1)[1 + shift], 0x64FE0000u) << centre;
    // Layer 1 draws at the pen in the text colour; 0xC7 is 255 * 200 >> 8.
    EXPECT_EQ(target.Row(0)[0 + shift], 0xC700FE00u) << centre;
    size_t inked = 0;
    for (uint32_t p : target.pixels) inked += p != 0;
    EXPECT_EQ(inked, 2u);
    EXPECT_EQ(extent.x, 2);
    EXPECT_EQ(extent.y, 2);

    std::vector<int32_t> weights;
    for (const auto& call : f.fake.calls) weights.push_back(call.weight);
    // The zero-opacity layer is never rendered, and layer weights 3 and 0 reach the fake as 700
    // and 400.
    EXPECT_EQ(weights, (std::vector<int32_t>{700, 400})) << centre;
    EXPECT_EQ(f.fake.calls[0].face, "Face");
  }
}

TEST(SystemFont, CentreShiftIsForHorizontalTextOnly) {
  TDotFont f;
  f.font.Set("F", 0, 1, ResetStyleBlock(), true);
  TPixelStore target(4, 8);
  TTextExtent extent;
  f.font.DrawText(target, 0, 0, "AB", 4, 2, 0xFFFFFFFF, true, extent);
  EXPECT_NE(target.Row(0)[0], 0u);
  EXPECT_NE(target.Row(2)[0], 0u);
  EXPECT_EQ(extent.x, 2);
  EXPECT_EQ(extent.y, 4);
}

TEST(SystemFont, PenAndExtentFollowTheDirection) {
  const struct {
    bool vertical;
    int32_t secondX, secondY, extentX, extentY;
  } cases[] = {{false, 2, 0, 4, 2}, {true, 0, 2, 2, 4}};
  for (const auto& c : cases) {
    TDotFont f;
    f.font.Set("F", 0, 1, ResetStyleBlock(), false);
    TPixelStore target(8, 8);
    TTextExtent extent;
    f.font.DrawText(target, 1, 1, "AB", 4, 2, 0xFFFFFFFF, c.vertical, extent);
    EXPECT_NE(target.Row(1)[1], 0u);
    EXPECT_NE(target.Row(1 + c.secondY)[1 + c.secondX], 0u) << c.vertical;
    EXPECT_EQ(extent.x, c.extentX) << c.vertical;
    EXPECT_EQ(extent.y, c.extentY) << c.vertical;

    // A pen near the end of the coordinate range draws nothing and still measures.
    TPixelStore far(8, 8);
    // Adding the advance to this pen would pass INT32_MAX; nothing may be drawn, yet the extent
    // stays normal.
    f.font.DrawText(far, INT32_MAX - 1, INT32_MAX - 1, "AB", 4, 2, 0xFFFFFFFF, c.vertical, extent);
    EXPECT_EQ(extent.x, c.extentX) << c.vertical;
    for (uint32_t p : far.pixels) EXPECT_EQ(p, 0u);
  }
}

TEST(SystemFont, SpacesOnlyAdvanceAndEmptyTextHasNoExtent) {
  TDotFont f;
  f.font.Set("F", 0, 1, ResetStyleBlock(), false);
  TPixelStore target(8, 4);
  // Starting at 9, 9 shows that DrawText overwrites the extent instead of adding to it.
  TTextExtent extent{9, 9};
  f.font.DrawText(target, 0, 0, "\x20\x81\x40", 4, 2, 0xFFFFFFFF, false, extent);
  for (uint32_t p : target.pixels) EXPECT_EQ(p, 0u);
  // The three bytes walk as two characters of advance 2 each, and neither of them inks.
  EXPECT_EQ(extent.x, 4);
  EXPECT_EQ(extent.y, 2);

  f.font.DrawText(target, 0, 0, "", 4, 2, 0xFFFFFFFF, false, extent);
  EXPECT_EQ(extent.x, 0);
  EXPECT_EQ(extent.y, 0);
}

TEST(SystemFont, WalksShiftJisAndDrawsClippedAtTheEdges) {
  TDotFont f;
  f.fake.ink = [](int32_t, int32_t, uint32_t) -> uint8_t { return 255; };
  f.font.Set("F", 3, 1, ResetStyleBlock(), false);
  TPixelStore target(3, 3);
  TTextExtent extent;
  // The pen at (-2, -1) pushes each 4-pixel cell partly off the 3 by 3 target, so drawing clips;
  // full ink covers every visible pixel.
  f.font.DrawText(target, -2, -1, "\x80" "A\x88\x9F\xE0\x40\x9F", 4, 4, 0xFFFFFFFF, false, extent);
  std::vector<uint32_t> codes;
  for (const auto& call : f.fake.calls) codes.push_back(call.code);
  // 0x80 and the trailing 0x9F come through alone, while 0x88 and 0xE0 each take the byte after
  // them; five codes at advance 2 give the extent 10.
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x80, 0x41, 0x889F, 0xE040, 0x9F}));
  for (uint32_t p : target.pixels) EXPECT_NE(p, 0u);
  EXPECT_EQ(extent.x, 10);
}

} // namespace
} // namespace vel
