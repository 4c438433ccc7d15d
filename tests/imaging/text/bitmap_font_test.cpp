/*
 * Exercises TBitmapFont, built from a horizontal part, a vertical part or both, each written by
 * WriteBitmapFontPart, loaded from memory streams and drawn with DrawText into small TPixelStore
 * targets. Glyph cells hold palette indexes on pages and are placed by a locator of page shl 8 or
 * cell. Each cell advances by advanceX out of 128 of the cell size. Cases cover code-to-index
 * mapping, native and scaled drawing, tinting, clipping, characters that only advance, and loads
 * refused for geometry that does not fit.
 */
#include "imaging/text/bitmap_font.h"

#include "base/stream.h"
#include "support/bitmap_font_writer.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vel {
namespace {

using test::TBitmapFontPartSpec;
using test::WriteBitmapFontPart;

TMemoryStream StreamOf(const std::string& bytes) { return TMemoryStream(bytes.data(), bytes.size()); }

// Counts the pixels that are not zero, as a measure of drawn ink.
int32_t Ink(const TPixelStore& store) {
  int32_t ink = 0;
  for (uint32_t p : store.pixels) ink += p != 0;
  return ink;
}

// 16 samples fill one 4x4 cell.
std::vector<uint8_t> Solid(uint8_t v) { return std::vector<uint8_t>(16, v); }

std::vector<uint8_t> Numbered() {
  std::vector<uint8_t> pixels(16);
  // Samples 1 to 16 in row order, so each drawn pixel shows which source sample it came from.
  std::iota(pixels.begin(), pixels.end(), uint8_t(1));
  return pixels;
}

// A grey palette: value v is 0xFFvvvvvv.
TBitmapFontPartSpec GreyPart() {
  TBitmapFontPartSpec spec;
  for (uint32_t v = 0; v < 256; ++v) spec.palette[v] = 0xFF000000u | v << 16 | v << 8 | v;
  return spec;
}

TBitmapFont Load(const TBitmapFontPartSpec* horizontal, const TBitmapFontPartSpec* vertical) {
  TBitmapFont font;
  std::unique_ptr<TMemoryStream> h, v;
  // The streams live only for this call, and the returned font is drawn after they are gone. A
  // missing part is passed as null.
  if (horizontal) h = std::make_unique<TMemoryStream>(StreamOf(WriteBitmapFontPart(*horizontal)));
  if (vertical) v = std::make_unique<TMemoryStream>(StreamOf(WriteBitmapFontPart(*vertical)));
  // A refused load fails the test here but still returns the font.
  EXPECT_TRUE(font.LoadFromStreams(h.get(), v.get()));
  return font;
}

TEST(BitmapFontGlyphIndex, MapsTheThreeCodeRanges) {
  const std::pair<uint32_t, int32_t> cases[] = {
      {0x41, 0x41},     {0xFF, 0xFF},     {0x100, 0},       {0x80FF, 0},      {0x8100, 0x100}, {0x889F, 0x89F},
      {0x9FFF, 0x1FFF}, {0xA0A0, 0},      {0xDFFF, 0},      {0xE000, 0x2000}, {0xE040, 0x2040}, {0xFFFF, 0x3FFF},
  };
  // Codes below 0x100 keep their value, 0x8100 to 0x9FFF lose 0x8000, and 0xE000 to 0xFFFF lose
  // 0xC000. Codes between those ranges map to 0. Example: 0x889F minus 0x8000 is 0x89F.
  for (auto [code, index] : cases) EXPECT_EQ(BitmapFontGlyphIndex(code), index) << std::hex << code;
}

TEST(BitmapFont, DrawsCellsAtNativeSizeAndAdvancesByTheirShare) {
  TBitmapFontPartSpec spec = GreyPart();
  // An advance of 96 of 128 moves 3 of the 4 pixels, so the 4x4 glyph's fourth column lands under
  // the next glyph.
  spec.SetGlyph('A', 1, 17, 96, 128, Numbered()); // page 1, column 1, row 1
  spec.SetGlyph(0x89F, 0, 1, 128, 64, Solid(200)); // the Shift-JIS character 0x889F
  const TBitmapFont font = Load(&spec, nullptr);

  TPixelStore target(12, 6);
  TTextExtent extent;
  font.DrawText(target, 1, 1, "A\x88\x9F", 4, 4, 0xFFFFFFFF, false, extent);
  // 96/128 of 4 for 'A' plus 128/128 of 4 for 0x889F.
  EXPECT_EQ(extent.x, 3 + 4);
  // The y extent is 2, the 64/128 share of the second glyph, not the 4 of 'A'.
  EXPECT_EQ(extent.y, 2);
  // 'A' at (1, 1): value v drawn as grey v times 255 shr 8.
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 3; ++x) {
      // The expected alpha 0xFE is 255 × 255 shr 8 = 254, by the same rule.
      const uint32_t v = uint32_t(1 + y * 4 + x) * 255 >> 8;
      EXPECT_EQ(target.Row(1 + y)[1 + x], 0xFE000000u | v << 16 | v << 8 | v) << x << "," << y;
    }
  // 0x889F at the pen after 'A' (x 1 + 3), over A's last column.
  // Over A's last column (grey 3) it mixes by 127/128: 3 + (196 * 127 sar 7).
  EXPECT_EQ(target.Row(1)[4], 0xFEC5C5C5u);
  // Row 4, column 7 has no 'A' under it, so it is the plain 200 × 255 shr 8 = 199, which is 0xC7.
  EXPECT_EQ(target.Row(4)[7], 0xFEC7C7C7u);
  // Column 8 lies past both glyphs.
  EXPECT_EQ(target.Row(1)[8], 0u);
}

TEST(BitmapFont, VerticalTextUsesTheVerticalPart) {
  TBitmapFontPartSpec vertical = GreyPart();
  vertical.SetGlyph('A', 0, 1, 64, 128, Solid(50));
  // Only a vertical part is loaded.
  const TBitmapFont font = Load(nullptr, &vertical);
  TPixelStore target(4, 8);
  TTextExtent extent;
  font.DrawText(target, 0, 0, "AA", 4, 4, 0xFFFFFFFF, false, extent);
  EXPECT_EQ(extent.x, 0); // no horizontal part
  EXPECT_EQ(extent.y, 0);
  EXPECT_EQ(target.Row(0)[0], 0u);
  // Vertical drawing moves down by 128/128 of the 4-pixel height per character, so two give y 8.
  // Across, it takes the 64/128 share, which is 2.
  font.DrawText(target, 0, 0, "AA", 4, 4, 0xFFFFFFFF, true, extent);
  EXPECT_EQ(extent.x, 2);
  EXPECT_EQ(extent.y, 8);
  // The second 'A' starts at y 4, so its bottom-right pixel is row 7, column 3.
  EXPECT_NE(target.Row(7)[3], 0u);
}

TEST(BitmapFont, TintsThePaletteByTheTextColour) {
  const struct {
    uint8_t flag;
    uint32_t palette, colour, under, expected;
  } cases[] = {
      {0, 0x80FF8040, 0xFF808080, 0x00000000, 0x7F7F4020}, // multiplied; a transparent target takes it
      {1, 0xFF102030, 0x80F0F0F0, 0x00000000, 0x7FFEFEFE}, // colour added, opacity multiplied
      {0, 0x80FF8040, 0xFF808080, 0xFF000000, 0xFF3E1F0F}, // mixed by half its opacity, alpha as 255
  };
  // Each case builds a font whose only set palette entry is 1, and first fills the whole target
  // with the case's under value.
  for (const auto& c : cases) {
    TBitmapFontPartSpec spec;
    spec.colourFlag = c.flag;
    spec.palette[1] = c.palette;
    std::vector<uint8_t> pixels(16, 1);
    pixels[5] = 0; // value 0 leaves the target alone
    spec.SetGlyph('A', 0, 1, 128, 128, pixels);
    const TBitmapFont font = Load(&spec, nullptr);
    TPixelStore target(4, 4);
    std::fill(target.pixels.begin(), target.pixels.end(), c.under);
    TTextExtent extent;
    font.DrawText(target, 0, 0, "A", 4, 4, c.colour, false, extent);
    // In the first case each channel is multiplied and shifted right by 8. Red is 0xFF × 0x80 shr
    // 8 = 0x7F, green 0x80 × 0x80 shr 8 = 0x40, blue 0x20, and alpha 0x80 × 0xFF shr 8 = 0x7F.
    EXPECT_EQ(target.Row(0)[0], c.expected) << std::hex << c.expected;
    // Pixel (1, 1) is sample 5, which was set to 0.
    EXPECT_EQ(target.Row(1)[1], c.under);
  }
}

TEST(BitmapFont, SpacesInvisibleColoursAndMissingPagesOnlyAdvance) {
  TBitmapFontPartSpec spec = GreyPart();
  // The half-width space, and the full-width space 0x8140 below, have inked cells yet draw
  // nothing.
  spec.SetGlyph(' ', 0, 1, 128, 128, Solid(9));
  spec.SetGlyph(0x140, 0, 2, 128, 128, Solid(9)); // 0x8140
  spec.SetGlyph('A', 0, 3, 128, 128, Solid(9));
  // Page 5, cell 3; the font has only page 0, so 'B' draws nothing but still advances.
  spec.locator['B'] = 5 << 8 | 3; // page 5 of 1
  spec.advanceX['B'] = 128;
  spec.advanceX['C'] = 128; // locator 0: no glyph, no advance
  const TBitmapFont font = Load(&spec, nullptr);
  const struct {
    const char* text;
    uint32_t colour;
    int32_t extentX;
  } cases[] = {{" \x81\x40", 0xFFFFFFFF, 8}, {"A", 0x00FFFFFF, 4}, {"B", 0xFFFFFFFF, 4}, {"C", 0xFFFFFFFF, 0}};
  // Expected advances: the two spaces 4 + 4, the transparent 'A' and the off-page 'B' 4 each, and
  // 'C' 0.
  for (const auto& c : cases) {
    TPixelStore target(8, 4);
    TTextExtent extent;
    font.DrawText(target, 0, 0, c.text, 4, 4, c.colour, false, extent);
    EXPECT_EQ(extent.x, c.extentX) << c.text;
    for (uint32_t p : target.pixels) EXPECT_EQ(p, 0u) << c.text;
  }
}

TEST(BitmapFont, CellsWithoutPixelsOnlyAdvanceAtAnySize) {
  const struct {
    uint16_t gw, gh, pw, ph;
  } cases[] = {{15, 0, 251, 0}, {0, 4, 0, 64}};
  // One case has zero-height cells and pages, the other zero-width ones; the single page added
  // holds no bytes.
  for (const auto& c : cases) {
    TBitmapFontPartSpec spec;
    spec.glyphWidth = c.gw;
    spec.glyphHeight = c.gh;
    spec.pageWidth = c.pw;
    spec.pageHeight = c.ph;
    spec.pages.emplace_back();
    // Locator 5 is page 0, cell 5.
    spec.locator['A'] = 5;
    spec.advanceX['A'] = 128;
    const TBitmapFont font = Load(&spec, nullptr);
    TPixelStore target(8, 8);
    TTextExtent extent;
    font.DrawText(target, 0, 0, "A", 6, 6, 0xFFFFFFFF, false, extent);
    // 128/128 of the 6-pixel cell.
    EXPECT_EQ(extent.x, 6);
    EXPECT_EQ(Ink(target), 0);
  }
}

TEST(BitmapFont, ScalesNearestNeighbourInColumnPairs) {
  TBitmapFontPartSpec spec;
  for (uint32_t v = 0; v < 256; ++v) spec.palette[v] = 0xFF000000u | (2 * v & 255); // blue 2v comes out 2v - 1
  spec.SetGlyph('A', 0, 1, 128, 128, Numbered());
  const TBitmapFont font = Load(&spec, nullptr);
  // Undoes the palette. Blue 2v is drawn as 2v × 255 shr 8 = 2v - 1 for these values, so adding 1
  // and halving gives v back. Example: v 16 has blue 32, drawn as 31, and (31 + 1) / 2 = 16.
  auto value = [](uint32_t p) { return int32_t(((p & 255) + 1) / 2); };

  TPixelStore big(8, 8);
  TTextExtent extent;
  font.DrawText(big, 0, 0, "A", 8, 8, 0xFFFFFFFF, false, extent);
  EXPECT_EQ(extent.x, 8);
  // At 8 x 8 each source sample covers a 2 x 2 block.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(value(big.Row(y)[x]), 1 + (y / 2) * 4 + x / 2) << x << "," << y;

  // 3 x 2: steps 1365 and 2048; the odd third column is not drawn.
  TPixelStore small(4, 2);
  // The steps are 4 × 1024 / 3 across and 4 × 1024 / 2 down. Column 1 reads source column 1365 shr
  // 10 = 1 and row 1 reads source row 2048 shr 10 = 2, giving sample 1 + 2 × 4 + 1 = 10.
  font.DrawText(small, 0, 0, "A", 3, 2, 0xFFFFFFFF, false, extent);
  EXPECT_EQ(value(small.Row(0)[0]), 1);
  EXPECT_EQ(value(small.Row(0)[1]), 2);
  EXPECT_EQ(value(small.Row(1)[1]), 10);
  EXPECT_EQ(small.Row(0)[2], 0u);

  // Narrower than 2 draws nothing but still advances.
  TPixelStore none(4, 4);
  font.DrawText(none, 0, 0, "A", 1, 4, 0xFFFFFFFF, false, extent);
  // The advance is 128/128 of the 1-pixel width.
  EXPECT_EQ(extent.x, 1);
  for (uint32_t p : none.pixels) EXPECT_EQ(p, 0u);
}

TEST(BitmapFont, DrawingIsCutToTheTarget) {
  TBitmapFontPartSpec spec = GreyPart();
  spec.SetGlyph('A', 0, 1, 128, 128, Solid(100));
  const TBitmapFont font = Load(&spec, nullptr);
  // Both a native 4-pixel cell and one scaled to 10 are clipped.
  for (auto [w, h] : {std::pair{4, 4}, {10, 10}}) {
    TPixelStore target(3, 3);
    TTextExtent extent;
    // The text starts two pixels left of the target and one down, so the first 'A' is cut on the
    // left.
    font.DrawText(target, -2, 1, "AA", w, h, 0xFFFFFFFF, false, extent);
    // This glyph ends 2 pixels above the target, so it must draw nothing and row 0 stays clear.
    font.DrawText(target, 1, -2 - h, "A", w, h, 0xFFFFFFFF, false, extent);
    EXPECT_NE(target.Row(2)[0], 0u) << w;
    EXPECT_EQ(target.Row(0)[0], 0u) << w;
  }
}

TEST(BitmapFont, RefusesGeometryThatDoesNotFitItsPagesOrStream) {
  TBitmapFontPartSpec good = GreyPart();
  // Cell 255 is the last of a 16 x 16 grid of 4 x 4 cells on a 64 x 64 page.
  good.SetGlyph('A', 0, 255, 128, 128, Solid(1)); // the last cell of a 64 x 64 page
  const std::string goodBytes = WriteBitmapFontPart(good);

  TBitmapFontPartSpec narrow = good;
  // One pixel narrower, so the cells in the last column run past the page edge; the page bytes
  // shrink to match.
  narrow.pageWidth = 63;
  narrow.pages.assign(1, std::vector<uint8_t>(63 * 64));
  TBitmapFontPartSpec shallow = good;
  shallow.pageHeight = 63;
  shallow.pages.assign(1, std::vector<uint8_t>(64 * 63));
  TBitmapFontPartSpec claimsMore = good;
  claimsMore.pageCount = 2;
  TBitmapFontPartSpec hugePages = good;
  // The declared pages need far more bytes than the stream holds.
  hugePages.pageWidth = hugePages.pageHeight = 65535;
  hugePages.pageCount = 255;

  const struct {
    const char* what;
    std::string horizontal, vertical;
    bool loads;
  } cases[] = {
      {"valid", goodBytes, goodBytes, true},
      {"short header", goodBytes.substr(0, 66633), "", false},
      {"short page", goodBytes.substr(0, goodBytes.size() - 1), "", false},
      {"cell beyond the page width", WriteBitmapFontPart(narrow), "", false},
      {"cell beyond the page height", WriteBitmapFontPart(shallow), "", false},
      {"more pages than the stream holds", WriteBitmapFontPart(claimsMore), "", false},
      {"pages larger than the stream", WriteBitmapFontPart(hugePages), "", false},
      {"bad vertical part", goodBytes, WriteBitmapFontPart(narrow), false},
  };
  for (const auto& c : cases) {
    TMemoryStream h = StreamOf(c.horizontal);
    TMemoryStream v = StreamOf(c.vertical);
    TBitmapFont font;
    EXPECT_EQ(font.LoadFromStreams(&h, c.vertical.empty() ? nullptr : &v), c.loads) << c.what;
    // A refused load leaves no horizontal pages, even when only the vertical part was bad.
    EXPECT_EQ(font.Horizontal().pages.size(), c.loads ? 1u : 0u) << c.what;
  }

  // A cell outside its page is fine on a page the font does not have.
  TBitmapFontPartSpec offPage = good;
  // Page 7, cell 255, on a font with only one page.
  offPage.locator['B'] = 7 << 8 | 255;
  offPage.pageWidth = 64;
  TMemoryStream stream = StreamOf(WriteBitmapFontPart(offPage));
  TBitmapFont font;
  EXPECT_TRUE(font.LoadFromStreams(&stream, nullptr));
}

} // namespace
} // namespace vel
