/*
 * Tests TARGB8888's masked, direct and averaging draws and its alpha setters on small pictures
 * made by MakePicture and read back with Pixel. Expected mixes come from DirectMix through Toward,
 * so each case only names a weight. Destinations start as kBack so that pixels a call must leave
 * alone can be told apart.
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

constexpr uint32_t kBack = 0xC8204060;

// S + ((D - S) * w) >> 7 per channel.
uint32_t Toward(uint32_t s, uint32_t d, int32_t w) { return DirectMix(s, d, w); }

// The four pixels share one colour and differ only in alpha, so each case shows which alphas the
// opacity keeps as the source and which it pulls toward kBack.
TEST(DrawMasked, ThresholdFollowsOpacity) {
  const uint32_t alphas[4] = {0x00, 0x01, 0x80, 0xFF};
  struct Case {
    int32_t opacity;
    int32_t w[4]; // weight toward the destination for each source alpha
  } cases[] = {
      {255, {0, 0, 0, 0}},         // T = 256: the source everywhere
      {1, {124, 127, 127, 127}},   // T = -31
      {128, {0, 0, 64, 127}},      // T = 112: alpha 128 is 16 above, 255 far above
      {142, {0, 0, 0, 127}},       // T = 128: alpha 128 sits at the threshold
  };
  for (const Case& c : cases) {
    TARGB8888 src, dst;
    src.SetSize(4, 1);
    for (int32_t i = 0; i < 4; ++i) src.Store()->pixels[i] = (alphas[i] << 24) | 0x102030;
    MakePicture(dst, 4, 1, kBack);
    src.DrawMasked(&dst, 0, 0, 0, 0, 4, 1, 0x0F0F0F, 0x000000, c.opacity, bmNormal, 0, 1);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(Pixel(dst, i, 0), Toward(src.Store()->pixels[i], kBack, c.w[i])) << c.opacity << " alpha " << alphas[i];
    }
  }
}

TEST(DrawMasked, ModeOnlyGates) {
  // Only modes 1 to 7 draw; 0, 8 and the larger values leave kBack. At opacity 255 a drawn pixel
  // is the source as it is, even at alpha 0.
  for (int32_t mode : {0, 1, 2, 5, 7, 8, 9, 129, 255}) {
    TARGB8888 src, dst;
    MakePicture(src, 2, 1, 0x00FFFFFF);
    MakePicture(dst, 2, 1, kBack);
    src.DrawMasked(&dst, 0, 0, 0, 0, 2, 1, 0, 0xFFFFFF, 255, mode, 0, 1);
    bool draws = mode >= 1 && mode <= 7;
    EXPECT_EQ(Pixel(dst, 0, 0), draws ? 0x00FFFFFFu : kBack) << mode;
  }
}

TEST(DrawMaskedDirect, MixesAAndBByAsAlpha) {
  TARGB8888 a, b, c;
  MakePicture(a, 4, 2, 0x80112233);
  a.Store()->pixels[1] = 0x00112233;
  MakePicture(b, 6, 4, 0xFFFFFFFF);
  MakePicture(c, 6, 4, kBack);
  // At T = 128 both A's alpha 0x80 pixel and its alpha 0 pixel come out unmixed; (0,1) and (1,3)
  // lie just outside the 4 x 2 rectangle placed at (1,1).
  a.DrawMaskedDirect(&c, &b, 1, 1, 0, 0, 4, 2, 142); // T = 128
  EXPECT_EQ(Pixel(c, 1, 1), Toward(0x80112233, 0xFFFFFFFF, 0));
  EXPECT_EQ(Pixel(c, 2, 1), Toward(0x00112233, 0xFFFFFFFF, 0));
  EXPECT_EQ(Pixel(c, 0, 1), kBack);
  EXPECT_EQ(Pixel(c, 1, 3), kBack);
  // These two calls, with opacity 0 and with no B, only have to return.
  a.DrawMaskedDirect(&c, &b, 1, 1, 0, 0, 4, 2, 0);
  a.DrawMaskedDirect(&c, nullptr, 1, 1, 0, 0, 4, 2, 142);
  // B must cover x + width and y + height.
  TARGB8888 fresh, small;
  MakePicture(fresh, 6, 4, kBack);
  MakePicture(small, 5, 3, 0xFFFFFFFF);
  // Here 2 + 4 = 6 exceeds B's width 5 and 2 + 2 = 4 exceeds its height 3, so no pixel of fresh
  // may change.
  a.DrawMaskedDirect(&fresh, &small, 2, 2, 0, 0, 4, 2, 142);
  for (uint32_t p : fresh.Store()->pixels) EXPECT_EQ(p, kBack);
}

TEST(DrawDirect, AlphaMixesAToB) {
  struct Case {
    int32_t alpha;
    int32_t w;
  } cases[] = {{255, 0}, {0, 127}, {128, 63}, {-5, 127}, {300, 0}};
  for (const Case& c : cases) {
    TARGB8888 a, b, out;
    MakePicture(a, 4, 2, 0x10203040);
    MakePicture(b, 4, 2, 0xF0E0D0C0);
    MakePicture(out, 4, 2, kBack);
    a.DrawDirect(&out, &b, 0, 0, 0, 0, 3, 2, c.alpha);
    EXPECT_EQ(Pixel(out, 1, 1), Toward(0x10203040, 0xF0E0D0C0, c.w)) << c.alpha;
    // A width of 3 still leaves column 2 alone, so only two columns are drawn.
    EXPECT_EQ(Pixel(out, 2, 1), kBack);
  }
}

// B smaller than the rectangle: only what B holds is drawn.
TEST(DrawDirect, IsHeldToBsSize) {
  TARGB8888 a, b, out;
  MakePicture(a, 8, 8, 0x10203040);
  MakePicture(b, 4, 3, 0xF0E0D0C0);
  MakePicture(out, 8, 8, kBack);
  a.DrawDirect(&out, &b, 0, 0, 0, 0, 8, 8, 0);
  EXPECT_EQ(Pixel(out, 3, 2), Toward(0x10203040, 0xF0E0D0C0, 127));
  EXPECT_EQ(Pixel(out, 4, 2), kBack);
  EXPECT_EQ(Pixel(out, 3, 3), kBack);
  a.DrawDirect(&out, nullptr, 0, 0, 0, 0, 8, 8, 0);
}

TEST(AverageInto, HalvesEachByte) {
  TARGB8888 src, dst;
  MakePicture(src, 3, 3, 0xFF017F80);
  MakePicture(dst, 3, 3, 0x03FF0080);
  SetInterlacePhase(0);
  {
    TInterlaceScope interlace(true);
    src.AverageInto(&dst, 0, 0, 0, 0, 3, 3);
  }
  // Each byte is the sum of both bytes halved with their low bits dropped: 0xFF and 0x03 give 0x7F
  // + 0x01 = 0x80, and 0x01 and 0xFF give 0x7F.
  EXPECT_EQ(Pixel(dst, 1, 0), 0x807F3F80u);
  EXPECT_EQ(Pixel(dst, 2, 0), 0x03FF0080u);
  EXPECT_EQ(Pixel(dst, 1, 1), 0x03FF0080u);
  EXPECT_EQ(Pixel(dst, 0, 2), 0x807F3F80u);
}

TEST(AlphaSetters, SetAlphaRectAndFromImage) {
  TARGB8888 image, map;
  MakePicture(image, 5, 3, 0x80123456);
  // An alpha of 300 is stored as 0xFF; column 4 and row 2 keep alpha 0x80.
  image.SetAlphaRect(5, 2, 0, 0, 300);
  EXPECT_EQ(Pixel(image, 3, 1), 0xFF123456u);
  EXPECT_EQ(Pixel(image, 4, 1), 0x80123456u);
  EXPECT_EQ(Pixel(image, 0, 2), 0x80123456u);

  MakePicture(map, 2, 4, 0x00AABB42);
  image.SetAlphaFromImage(&map);
  // The new alpha is the map's low byte 0x42, not its alpha of 0; column 2 lies past the 2-wide
  // map and keeps 0x80.
  EXPECT_EQ(Pixel(image, 1, 2), 0x42123456u);
  EXPECT_EQ(Pixel(image, 2, 2), 0x80123456u);
}

} // namespace
} // namespace vel
