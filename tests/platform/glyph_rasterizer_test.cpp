/*
 * Exercises the FreeType rasterizer through a helper that draws one character into a zeroed square
 * bitmap and counts its lit pixels and their horizontal span. The tests compare those counts and
 * the returned extent across faces, widths, weights and edge inputs. The thresholds are loose
 * bounds rather than exact pixel counts.
 */
#include "platform/glyph_rasterizer.h"

#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <vector>

namespace vel {
namespace {

// Packs the Shift JIS bytes big-endian, so for a two-byte character the lead byte lands in bits 8
// to 15 and the trail byte in bits 0 to 7. A single-byte character gives just its own byte.
uint32_t Code(const char* utf8) {
  const std::string& s = Sjis(utf8);
  uint32_t code = 0;
  for (char c : s) code = code << 8 | static_cast<uint8_t>(c);
  return code;
}

struct TDrawn {
  TGlyphExtent extent;
  int32_t ink = 0;
  // These start values let min and max take the first lit column; inkRight stays -1 when nothing
  // is drawn.
  int32_t inkLeft = 1 << 30, inkRight = -1;
};

TDrawn Draw(TGlyphRasterizer& r, const char* face, uint32_t code, int32_t height, int32_t width, int32_t weight,
            int32_t w = 48, int32_t h = 48) {
  std::vector<uint8_t> bitmap(size_t(w * h), 0);
  TDrawn d;
  d.extent = r.Rasterize(Sjis(face), code, height, width, weight, bitmap.data(), w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t v = bitmap[size_t(y * w + x)];
      // Output must be pure on or off, so any antialiased grey level fails the test.
      EXPECT_TRUE(v == 0 || v == 255);
      if (!v) continue;
      ++d.ink;
      d.inkLeft = std::min(d.inkLeft, x);
      d.inkRight = std::max(d.inkRight, x);
    }
  return d;
}

TEST(FreeTypeRasterizer, DrawsJapaneseFacesAtTheirCellSize) {
  auto r = MakeFreeTypeRasterizer();
  const TDrawn full = Draw(*r, "ＭＳ ゴシック", Code("あ"), 48, 24, 400);
  EXPECT_GT(full.ink, 100);
  EXPECT_EQ(full.extent.y, 48);
  EXPECT_NEAR(full.extent.x, 48, 4);

  const TDrawn half = Draw(*r, "ＭＳ ゴシック", 'A', 48, 24, 400);
  EXPECT_GT(half.ink, 50);
  // A half-width letter at average width 24 should advance about half of the 48-pixel full-width
  // cell.
  EXPECT_NEAR(half.extent.x, 24, 3);
  EXPECT_LT(half.inkRight, 26);

  const TDrawn kana = Draw(*r, "ＭＳ 明朝", Code("ｱ"), 48, 24, 400);
  EXPECT_GT(kana.ink, 20);
  EXPECT_NEAR(kana.extent.x, 24, 3);

  // A narrower average width narrows every character.
  const TDrawn narrow = Draw(*r, "ＭＳ ゴシック", Code("あ"), 48, 12, 400);
  // With width 12 against height 48, the full-width あ shrinks to about 24, which is twice the
  // average width.
  EXPECT_NEAR(narrow.extent.x, 24, 3);
  EXPECT_LT(narrow.inkRight, 26);
}

TEST(FreeTypeRasterizer, HeavierWeightsEmbolden) {
  auto r = MakeFreeTypeRasterizer();
  const TDrawn regular = Draw(*r, "ＭＳ ゴシック", Code("漢"), 40, 20, 400);
  const TDrawn bold = Draw(*r, "ＭＳ ゴシック", Code("漢"), 40, 20, 700);
  const TDrawn heavy = Draw(*r, "ＭＳ ゴシック", Code("漢"), 40, 20, 900);
  // Bold must add more than ten percent ink in integer arithmetic: 500 regular pixels need more
  // than 550 bold ones.
  EXPECT_GT(bold.ink, regular.ink * 11 / 10);
  EXPECT_GT(heavy.ink, bold.ink);
  EXPECT_GE(bold.extent.x, regular.extent.x);
}

TEST(FreeTypeRasterizer, SpacesUnknownFacesAndSmallBitmaps) {
  auto r = MakeFreeTypeRasterizer();
  const TDrawn space = Draw(*r, "ＭＳ ゴシック", 0x8140, 48, 24, 400);
  EXPECT_EQ(space.ink, 0);
  EXPECT_NEAR(space.extent.x, 48, 4);

  // fontconfig substitutes a face for an unknown name.
  EXPECT_GT(Draw(*r, "NoSuchFace", 'A', 48, 24, 400).ink, 0);
  // A code without a Unicode character draws nothing.
  EXPECT_EQ(Draw(*r, "ＭＳ ゴシック", 0x81FF, 48, 24, 400).ink, 0);
  // Ink beyond the bitmap is cut off.
  EXPECT_GT(Draw(*r, "ＭＳ ゴシック", Code("■"), 96, 48, 700, 40, 30).ink, 0);
  // A zero height and width give a zero advance.
  EXPECT_EQ(Draw(*r, "ＭＳ ゴシック", 'A', 0, 0, 400).extent.x, 0);
}

} // namespace
} // namespace vel
