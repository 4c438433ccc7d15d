#include "imaging/text/glyph_cache.h"

#include "imaging/fake_rasterizer.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TFakeRasterizer;

// The glyph a fake rasteriser's pattern gives after the box filter.
std::vector<uint8_t> BoxFiltered(const TFakeRasterizer& fake, uint32_t code, int32_t w, int32_t h, int32_t level) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int32_t sum = 0;
      for (int32_t by = 0; by < level; ++by)
        for (int32_t bx = 0; bx < level; ++bx) sum += fake.ink(x * level + bx, y * level + by, code);
      out.push_back(static_cast<uint8_t>(sum / (level * level)));
    }
  return out;
}

TEST(GlyphCache, RasterisesAtTheMultipleAndBoxFiltersDown) {
  const struct {
    int32_t aa, level;
    uint8_t expectedFirst; // hand-computed first pixel of the pattern
  } cases[] = {
      // Pattern x*37 + y*11 + code with code 0x41 (65).
      {1, 1, 65},                                      // a copy
      {2, 2, (65 + 102 + 76 + 113) >> 2},              // sum of 4 shr 2
      {3, 3, (65 + 102 + 139 + 76 + 113 + 150 + 87 + 124 + 161) / 9},
      {4, 4, 0},                                       // checked against the pattern below
      {0, 1, 65},                                      // clamped up to 1
  };
  for (const auto& c : cases) {
    TFakeRasterizer fake;
    fake.advancePercent = 50;
    TSystemFontCache cache(fake);
    const TGlyph& glyph = cache.GetGlyph("Face", 0, 0, 0x41, 5, 4, c.aa, 300);
    ASSERT_EQ(fake.calls.size(), 1u) << c.aa;
    const auto& call = fake.calls[0];
    EXPECT_EQ(call.width, 5 * c.level) << c.aa;
    EXPECT_EQ(call.height, 4 * c.level) << c.aa;
    EXPECT_EQ(call.fontHeight, 4 * c.level) << c.aa;
    EXPECT_EQ(call.fontWidth, 5 * c.level / 2) << c.aa;
    EXPECT_EQ(call.weight, 700) << c.aa;
    EXPECT_EQ(glyph.advance.x, (5 * c.level / 2) / c.level) << c.aa;
    EXPECT_EQ(glyph.advance.y, 4) << c.aa;
    ASSERT_EQ(glyph.width, 5);
    ASSERT_EQ(glyph.height, 4);
    EXPECT_EQ(glyph.coverage, BoxFiltered(fake, 0x41, 5, 4, c.level)) << c.aa;
    if (c.expectedFirst) {
      EXPECT_EQ(glyph.coverage[0], c.expectedFirst) << c.aa;
    }
  }
}

TEST(GlyphCache, BoundsTheCellAndTheWorkBitmap) {
  TFakeRasterizer fake;
  TSystemFontCache cache(fake);
  EXPECT_EQ(cache.GetGlyph("F", 0, 0, 0x41, 24, 24, 99, 0).width, 24);
  EXPECT_EQ(fake.calls.back().width, 24 * 16); // level clamped to 16

  // A large cell lowers the multiple so the work bitmap stays bounded.
  cache.GetGlyph("F", 0, 0, 0x41, kMaxGlyphCell, kMaxGlyphCell, 16, 0);
  EXPECT_LE(int64_t(fake.calls.back().width) * fake.calls.back().height, kMaxWorkPixels);
  EXPECT_EQ(fake.calls.back().width % kMaxGlyphCell, 0);

  // Cells outside the bounds give an empty glyph without rasterising.
  const size_t calls = fake.calls.size();
  for (auto [w, h] : {std::pair{0, 24}, {24, -1}, {kMaxGlyphCell + 1, 24}, {24, 100000}}) {
    const TGlyph& glyph = cache.GetGlyph("F", 0, 0, 0x41, w, h, 2, 0);
    EXPECT_EQ(glyph.width * glyph.height, 0);
    EXPECT_EQ(glyph.advance.x, 0);
  }
  EXPECT_EQ(fake.calls.size(), calls);
}

TEST(GlyphCache, EveryKeyFieldTellsGlyphsApart) {
  TFakeRasterizer fake;
  TSystemFontCache cache(fake);
  cache.GetGlyph("Face", 0, 0, 0x41, 8, 8, 2, 0);
  cache.GetGlyph("Face", 0, 0, 0x41, 8, 8, 2, 0);
  EXPECT_EQ(fake.calls.size(), 1u);
  cache.GetGlyph("Face", 1, 0, 0x41, 8, 8, 2, 0);
  cache.GetGlyph("Face", 0, 1, 0x41, 8, 8, 2, 0);
  cache.GetGlyph("Face", 0, 0, 0x42, 8, 8, 2, 0);
  cache.GetGlyph("Face", 0, 0, 0x41, 9, 8, 2, 0);
  cache.GetGlyph("Face", 0, 0, 0x41, 8, 9, 2, 0);
  cache.GetGlyph("Face", 0, 0, 0x41, 8, 8, 4, 0);
  cache.GetGlyph("Face", 0, 0, 0x41, 8, 8, 2, 300);
  EXPECT_EQ(fake.calls.size(), 8u);

  // Names that agree in their first 30 characters and more are still different faces.
  const std::string stem(40, 'F');
  cache.GetGlyph(stem + "A", 0, 0, 0x41, 8, 8, 2, 0);
  cache.GetGlyph(stem + "B", 0, 0, 0x41, 8, 8, 2, 0);
  ASSERT_EQ(fake.calls.size(), 10u);
  EXPECT_EQ(fake.calls[9].face, stem + "B");
}

TEST(GlyphCache, The513thGlyphReplacesTheFirst) {
  TFakeRasterizer fake;
  TSystemFontCache cache(fake);
  ASSERT_EQ(cache.Capacity(), 512);
  for (int32_t code = 1; code <= 513; ++code) cache.GetGlyph("F", 0, 0, code, 4, 4, 1, 0);
  EXPECT_EQ(fake.calls.size(), 513u);
  cache.GetGlyph("F", 0, 0, 2, 4, 4, 1, 0); // still cached
  EXPECT_EQ(fake.calls.size(), 513u);
  cache.GetGlyph("F", 0, 0, 1, 4, 4, 1, 0); // replaced, rasterised again
  EXPECT_EQ(fake.calls.size(), 514u);
}

TEST(GlyphCache, ARecentHitWhoseSlotWasReusedIsNotTrusted) {
  TFakeRasterizer fake;
  TSystemFontCache cache(fake, 2);
  cache.GetGlyph("F", 0, 0, 'A', 4, 4, 1, 0); // slot 0
  cache.GetGlyph("F", 0, 0, 'A', 4, 4, 1, 0); // found: recorded as recent
  cache.GetGlyph("F", 0, 0, 'B', 4, 4, 1, 0); // slot 1
  cache.GetGlyph("F", 0, 0, 'C', 4, 4, 1, 0); // slot 0 again: 'A' is gone
  const TGlyph& a = cache.GetGlyph("F", 0, 0, 'A', 4, 4, 1, 0);
  EXPECT_EQ(fake.calls.size(), 4u);
  EXPECT_EQ(a.coverage, BoxFiltered(fake, 'A', 4, 4, 1));
  EXPECT_EQ(cache.GetGlyph("F", 0, 0, 'B', 4, 4, 1, 0).coverage, BoxFiltered(fake, 'B', 4, 4, 1));
}

} // namespace
} // namespace vel
