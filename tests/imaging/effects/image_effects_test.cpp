/*
 * Tests TARGB8888's per-pixel effects: box blur, level tables, saturation, the colour filter,
 * flips and two kinds of stretch. Blur and StretchDraw are checked against integer references
 * written here, and the vector row kernels against their scalar forms on random input. The table
 * effects are checked on one grey value per case.
 */
#include "imaging/image/argb_image.h"
#include "imaging/effects/blur_rows.h"
#include "imaging/effects/saturation_rows.h"
#include "imaging/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

namespace vel {
namespace {

using test::MakePicture;
using test::MakeRandomPicture;
using test::Pixel;

// Edge-clamped box average of one channel, computed directly.
TPixelStore ReferenceBoxPass(const TPixelStore& s, int32_t hx, int32_t hy) {
  // n is the window area, halved until it is at most 256 while the shifts are counted; a 3 x 3
  // window keeps n = 9, so the scale is 65536 / 9 = 7281.
  uint32_t n = uint32_t(2 * hy + 1) * uint32_t(2 * hx + 1);
  int shift = 0;
  while (n > 256) n >>= 1, ++shift;
  const uint32_t scale = 65536 / n;
  TPixelStore out(s.width, s.height);
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x) {
      uint32_t word = 0;
      for (int sh = 0; sh < 32; sh += 8) {
        uint32_t sum = 0;
        // Each channel sum is shifted, scaled and capped at 255. Rows and columns outside the
        // picture repeat the edge pixel.
        for (int32_t dy = -hy; dy <= hy; ++dy)
          for (int32_t dx = -hx; dx <= hx; ++dx)
            sum += (s.Row(std::clamp(y + dy, 0, s.height - 1))[std::clamp(x + dx, 0, s.width - 1)] >> sh) & 255;
        word |= std::min<uint32_t>(((sum >> shift) * scale) >> 16, 255) << sh;
      }
      out.Row(y)[x] = word;
    }
  return out;
}

TEST(Blur, FlatAreaLosesOneLevelPerPassAtScale7281) {
  TARGB8888 image;
  MakePicture(image, 5, 4, 0xFFFFFFFF);
  const uint32_t id = image.Id();
  image.Blur(3, 2);
  // Blur(3, 2) uses a 3 x 3 window: 9 * 255 = 2295, and (2295 * 7281) >> 16 gives 254. A second
  // pass gives 253, which is 0xFD.
  EXPECT_EQ(Pixel(image, 2, 2), 0xFDFDFDFDu);
  // Blurring keeps the image's Id.
  EXPECT_EQ(image.Id(), id);
}

TEST(Blur, MatchesDirectBoxAverageTwice) {
  struct Case {
    int32_t bx, by, hx, hy, w, h;
  };
  std::mt19937 rng(7);
  for (Case c : {Case{3, 3, 1, 1, 9, 7}, Case{1, 4, 1, 2, 6, 9}, Case{8, 2, 4, 1, 5, 5}, Case{40, 30, 20, 15, 7, 3}}) {
    TARGB8888 image;
    MakeRandomPicture(image, c.w, c.h, rng);
    // The expected result is two reference passes in a row.
    TPixelStore expected = ReferenceBoxPass(ReferenceBoxPass(*image.Store(), c.hx, c.hy), c.hx, c.hy);
    image.Blur(c.bx, c.by);
    EXPECT_EQ(image.Store()->pixels, expected.pixels) << c.bx << "x" << c.by;
  }
}

TEST(Blur, VectorPassMatchesScalar) {
  std::mt19937 rng(23);
  struct Case {
    int32_t w, h, hx, hy, shift;
  };
  for (Case c : {Case{1, 1, 1, 1, 0}, Case{13, 5, 2, 1, 0}, Case{33, 17, 7, 3, 4}, Case{4, 9, 1024, 1024, 14}}) {
    TARGB8888 image;
    MakeRandomPicture(image, c.w, c.h, rng);
    // n is reduced by shift before the scale is taken; the last case has (2049 * 2049) >> 14 =
    // 256, so its scale is 256.
    uint32_t n = uint32_t(2 * c.hx + 1) * uint32_t(2 * c.hy + 1) >> c.shift;
    const TBoxBlur box{c.hx, c.hy, c.shift, 65536 / n};
    TPixelStore vector(c.w, c.h), scalar(c.w, c.h);
    BlurPass(*image.Store(), vector, box);
    BlurPassScalar(*image.Store(), scalar, box);
    EXPECT_EQ(vector.pixels, scalar.pixels) << c.w << "x" << c.h;
  }
}

TEST(Blur, BelowTwoDoesNothingAndHugeSizesStayBounded) {
  std::mt19937 rng(3);
  TARGB8888 image;
  MakeRandomPicture(image, 6, 5, rng);
  const auto before = image.Store()->pixels;
  // Blur(1, 1) leaves the pixels as they were.
  image.Blur(1, 1);
  EXPECT_EQ(image.Store()->pixels, before);

  MakePicture(image, 6, 5, 0xFFFFFFFF);
  // Huge sizes still finish and leave flat white as it was.
  image.Blur(INT_MAX, INT_MAX);
  EXPECT_EQ(Pixel(image, 3, 3), 0xFFFFFFFFu);
}

struct LutCase {
  const char* name;
  void (*apply)(TARGB8888&);
  uint8_t in, out;
};

TEST(LevelEffects, TableEntries) {
  // Each case maps one grey byte. For example, the inverted Levels call sends 55 to 255 - 55 =
  // 200, and Gamma(2) sends 64 to 255 * sqrt(64 / 255), which is about 128.
  const LutCase cases[] = {
      {"threshold below", [](TARGB8888& i) { i.Levels(128, 0, 128, 255); }, 127, 0},
      {"threshold at", [](TARGB8888& i) { i.Levels(128, 0, 128, 255); }, 128, 255},
      {"identity", [](TARGB8888& i) { i.Levels(0, 0, 255, 255); }, 77, 77},
      {"flat output clamped", [](TARGB8888& i) { i.Levels(0, 300, 255, 300); }, 10, 255},
      {"inverted", [](TARGB8888& i) { i.Levels(255, 0, 0, 255); }, 55, 200},
      {"threshold past the table", [](TARGB8888& i) { i.Levels(1000, 0, 1000, 255); }, 255, 0},
      {"stretch levels", [](TARGB8888& i) { i.StretchLevels(200, 100); }, 150, 128},
      {"gamma 1", [](TARGB8888& i) { i.Gamma(1.0f); }, 99, 99},
      {"gamma 2", [](TARGB8888& i) { i.Gamma(2.0f); }, 64, 128},
      {"gamma 0 keeps black", [](TARGB8888& i) { i.Gamma(0.0f); }, 0, 0},
      {"gamma 0 keeps white", [](TARGB8888& i) { i.Gamma(0.0f); }, 255, 255},
      {"neutral contrast", [](TARGB8888& i) { i.ContrastBrightness(0, 0); }, 201, 201},
      {"brightness lifts", [](TARGB8888& i) { i.ContrastBrightness(0.5f, 0); }, 100, 150},
      {"brightness clamps", [](TARGB8888& i) { i.ContrastBrightness(0.5f, 0); }, 230, 255},
      {"contrast low end", [](TARGB8888& i) { i.ContrastBrightness(0, 0.5f); }, 64, 0},
      {"contrast high end", [](TARGB8888& i) { i.ContrastBrightness(0, 0.5f); }, 192, 255},
      {"huge contrast", [](TARGB8888& i) { i.ContrastBrightness(1e30f, 1e30f); }, 0, 255},
      {"saturation 0", [](TARGB8888& i) { i.Saturation(0); }, 200, 199},
  };
  for (const LutCase& c : cases) {
    TARGB8888 image;
    // Alpha 0x40 is kept, while each colour byte passes through the table.
    MakePicture(image, 2, 1, 0x40000000u | c.in * 0x010101u);
    c.apply(image);
    EXPECT_EQ(Pixel(image, 1, 0), 0x40000000u | c.out * 0x010101u) << c.name;
  }
}

TEST(Saturation, NegativeSumsClampToBlackAndGreyingKeepsAlpha) {
  TARGB8888 image;
  MakePicture(image, 1, 1, 0xFF00C8C8);
  image.Saturation(1.0f); // k = -85, m = 425: red's sum is negative
  // The results fit (k * (sum of the other two channels) + m * channel) >> 8, clamped to 0..255.
  // Red gives -85 * 400 < 0, so 0; green gives (-17000 + 85000) >> 8 = 265, so 255.
  EXPECT_EQ(Pixel(image, 0, 0), 0xFF00FFFFu);

  MakePicture(image, 1, 1, 0x80FF0000);
  image.Saturation(-1.5f); // k = 127, m = 1
  // Green comes out as (127 * 255) >> 8 = 126 = 0x7E, and red as 255 >> 8 = 0.
  EXPECT_EQ(Pixel(image, 0, 0), 0x80007E7Eu);
}

TEST(Saturation, VectorFormMatchesScalar) {
  std::mt19937 rng(19);
  for (int32_t k : {0, 127, 128, -85, -300, 85000, -85000}) {
    for (size_t count : {size_t(1), size_t(7), size_t(67)}) {
      std::vector<uint32_t> pixels(count + 1);
      for (uint32_t& p : pixels) p = rng();
      std::vector<uint32_t> expected = pixels;
      // Here m is 255 - 2k. Both forms start one word into the buffer, and the whole buffer is
      // compared.
      SaturationRowScalar(expected.data() + 1, count, k, 255 - 2 * k);
      SaturationRow(pixels.data() + 1, count, k, 255 - 2 * k);
      ASSERT_EQ(pixels, expected) << "k " << k << " count " << count;
    }
  }
}

TEST(ColorFilter, ModesThroughTheirTables) {
  struct Case {
    uint32_t colour;
    uint8_t mode;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x80FF4000, 2, 0x7F8F3F3F}, {0x80FF4000, 3, 0x7F905880}, {0x80FF4000, 4, 0x7F1F273F},
      {0x80FF4000, 5, 0x7F602080}, {0x80FF4000, 6, 0x7F804080}, {0x80FF4000, 7, 0x7F202000},
      {0x00FF4000, 3, 0x7F204080}, {0x00FF4000, 7, 0x7F000000}, {0xFFFFFFFF, 8, 0x7F204080},
      {0xFFFFFFFF, 1, 0x7F204080},
  };
  for (const Case& c : cases) {
    TARGB8888 image;
    MakePicture(image, 1, 1, 0x7F204080);
    // Modes 1 and 8 leave the pixel as it was, and alpha 0x7F is kept in every case.
    image.ColorFilter(c.colour, c.mode);
    EXPECT_EQ(Pixel(image, 0, 0), c.expected) << std::hex << c.colour << " mode " << int(c.mode);
  }
}

TEST(Flip, MirrorsEachAxis) {
  struct Case {
    bool h, v;
    uint32_t a, b, c, d;
  };
  for (Case k : {Case{false, false, 1, 2, 3, 4}, Case{true, false, 2, 1, 4, 3}, Case{false, true, 3, 4, 1, 2},
                 Case{true, true, 4, 3, 2, 1}}) {
    TARGB8888 image;
    image.SetSize(2, 2);
    image.Store()->pixels = {1, 2, 3, 4};
    // h mirrors each row and v swaps the two rows, so applying both gives 4, 3, 2, 1.
    image.Flip(k.h, k.v);
    EXPECT_EQ(image.Store()->pixels, (std::vector<uint32_t>{k.a, k.b, k.c, k.d})) << k.h << k.v;
  }
}

TEST(StretchDraw, UnitZoomDarkensFlatWhiteTo251) {
  TARGB8888 image;
  MakePicture(image, 6, 4, 0xFFFFFFFF);
  // The bilinear weights sum to 127, not 128: (255 * 127) >> 7 = 253 across, then (253 * 127) >> 7
  // = 251 down.
  image.ZoomAtCentre(3, 2, 1.0f, 1.0f);
  for (uint32_t p : image.Store()->pixels) ASSERT_EQ(p, 0xFBFBFBFBu);
}

TEST(StretchDraw, MixesEachChannelWithItsOwnWeights) {
  std::mt19937 rng(11);
  TARGB8888 source, dest;
  MakeRandomPicture(source, 7, 5, rng);
  dest.SetSize(11, 9);
  // Source columns 1..7 and rows 0..5 fill all 11 x 9 pixels. The steps are 10-bit: (6 << 10) / 11
  // = 558 across and 5120 / 9 = 568 down.
  TARGB8888::StretchDraw(&source, &dest, 0, 0, 11, 9, 1, 0, 7, 5);
  const int64_t stepX = (6 << 10) / 11, stepY = (5 << 10) / 9;
  for (int32_t i = 0; i < 9; ++i)
    for (int32_t j = 0; j < 11; ++j) {
      const int64_t sy = i * stepY, sx = (1 << 10) + j * stepX;
      const int32_t r0 = int32_t(sy >> 10), r1 = std::min(r0 + 1, 4);
      // A neighbour past the last source column or row repeats that column or row.
      const int32_t c0 = std::min(int32_t(sx >> 10), 6), c1 = std::min(c0 + 1, 6);
      // The 10-bit fraction is cut down to 7 bits, giving 0 to 127.
      const uint32_t fx = uint32_t(sx & 0x3FF) >> 3, fy = uint32_t(sy & 0x3FF) >> 3;
      uint32_t expected = 0;
      for (int sh = 0; sh < 32; sh += 8) {
        auto at = [&](int32_t x, int32_t y) { return (Pixel(source, x, y) >> sh) & 255; };
        const uint32_t top = (at(c0, r0) * (127 - fx) + at(c1, r0) * fx) >> 7;
        const uint32_t bottom = (at(c0, r1) * (127 - fx) + at(c1, r1) * fx) >> 7;
        expected |= ((top * (127 - fy) + bottom * fy) >> 7) << sh;
      }
      ASSERT_EQ(Pixel(dest, j, i), expected) << j << "," << i;
    }
}

TEST(StretchDraw, ZoomOutLeavesTransparentBorder) {
  TARGB8888 image;
  MakePicture(image, 8, 8, 0xFFFFFFFF);
  // Halving about (4,4) leaves the border transparent at 0, and the centre gets the same 251 as
  // the unit zoom.
  image.ZoomAtCentre(4, 4, 0.5f, 0.5f);
  EXPECT_EQ(Pixel(image, 0, 0), 0u);
  EXPECT_EQ(Pixel(image, 7, 7), 0u);
  EXPECT_EQ(Pixel(image, 4, 4), 0xFBFBFBFBu);
}

TEST(StretchDraw, DegenerateRectanglesDrawNothing) {
  TARGB8888 source, dest;
  MakePicture(source, 4, 4, 0xFFFFFFFF);
  MakePicture(dest, 4, 4, 0x12345678);
  // Each call here draws nothing: a destination that ends at 0, one that starts at the width 4, a
  // source running from 2 to 2, and a smooth draw of height 0.
  TARGB8888::StretchDraw(&source, &dest, -10, 0, 0, 4, 0, 0, 4, 4);
  TARGB8888::StretchDraw(&source, &dest, 4, 0, 9, 4, 0, 0, 4, 4);
  TARGB8888::StretchDraw(&source, &dest, 0, 0, 4, 4, 2, 0, 2, 4);
  TARGB8888::StretchDrawSmooth(&source, &dest, 0, 0, 4, 0, 0, 0, 4, 4);
  for (uint32_t p : dest.Store()->pixels) ASSERT_EQ(p, 0x12345678u);
}

TEST(StretchDrawSmooth, AveragesBlocks) {
  TARGB8888 source, dest;
  source.SetSize(4, 2);
  source.Store()->pixels = {0x04000000, 0x08000000, 0x00000010, 0x00000020,
                            0x0C000000, 0x10000000, 0x00000030, 0x00000040};
  dest.SetSize(2, 1);
  // Each 2 x 2 block is averaged per byte: alphas 4, 8, 0xC and 0x10 give 0x0A, and low bytes 0x10
  // to 0x40 give 0x28.
  TARGB8888::StretchDrawSmooth(&source, &dest, 0, 0, 2, 1, 0, 0, 4, 2);
  EXPECT_EQ(dest.Store()->pixels, (std::vector<uint32_t>{0x0A000000, 0x00000028}));
}

TEST(StretchDrawSmooth, EnlargesByNearestPixelAndAveragesHugeBlocks) {
  TARGB8888 source, dest;
  source.SetSize(2, 1);
  source.Store()->pixels = {0xFF000001, 0xFF000002};
  dest.SetSize(4, 2);
  // Enlarging repeats each source pixel over a 2 x 2 block.
  TARGB8888::StretchDrawSmooth(&source, &dest, 0, 0, 4, 2, 0, 0, 2, 1);
  EXPECT_EQ(dest.Store()->pixels,
            (std::vector<uint32_t>{0xFF000001, 0xFF000001, 0xFF000002, 0xFF000002, 0xFF000001, 0xFF000001,
                                   0xFF000002, 0xFF000002}));

  MakePicture(source, 128, 64, 0xC8C8C8C8);
  dest.SetSize(1, 1);
  // One pixel averages all 8192 equal source pixels and comes back as 0xC8C8C8C8.
  TARGB8888::StretchDrawSmooth(&source, &dest, 0, 0, 1, 1, 0, 0, 128, 64);
  EXPECT_EQ(Pixel(dest, 0, 0), 0xC8C8C8C8u);
}

} // namespace
} // namespace vel
