/*
 * Checks how TARGB8888 loads PNG, JPEG and BMP data and how it fails. The extension of the name
 * given to LoadFromStream picks the decoder; PNG keeps alpha only from an alpha channel, and JPEG
 * is read from the stream's start and comes out opaque. Broken BMP and PNG files throw EImageError
 * naming the file, while a rejected JPEG shows one OK dialog and loads as an empty image; either
 * way the image ends empty.
 */
#include "imaging/image_fixtures.h"

#include "base/stream.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/image_codecs.h"
#include "platform/dialogs.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>

namespace vel {
namespace {

using test::MakeJpeg;
using test::MakePng;
using test::Picture;
using test::TPngLayout;

// Six pixels with alpha 0x80, 0xFF, 0x00, 0x40, 0xFF and 0xC0, so layouts that drop alpha show up
// as FF.
const TPixelStore kColours = Picture(3, 2, {0x80FF0000, 0xFF00FF00, 0x000000FF, 0x40FFFFFF, 0xFF000000, 0xC0808080});

std::vector<uint32_t> Pixels(const TARGB8888& image) { return image.Store()->pixels; }

// Every channel of every pixel within `tolerance` (lossy JPEG).
void ExpectNear(const TPixelStore& actual, const TPixelStore& expected, int tolerance) {
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  for (size_t i = 0; i < actual.pixels.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8) {
      const int a = int(actual.pixels[i] >> shift & 255), e = int(expected.pixels[i] >> shift & 255);
      ASSERT_LE(std::abs(a - e), tolerance) << "pixel " << i << " shift " << shift;
    }
}

class ImageLoading : public testing::Test {
protected:
  // Collects the dialogs shown during each test, checked through Shown().
  TScriptedDialogs dialogs;
  const std::string jpegMessage = Sjis("規格外のJPEGを読み込みました。読み込みを中断します。");
};

TEST_F(ImageLoading, PngKeepsAlphaOnlyFromAnAlphaChannel) {
  const struct {
    TPngLayout layout;
    std::vector<uint32_t> expected;
  } cases[] = {
      {TPngLayout::Rgba, kColours.pixels},
      {TPngLayout::Rgb, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080}},
      {TPngLayout::Grey, {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF808080}},
      {TPngLayout::GreyAlpha, {0x80000000, 0xFFFFFFFF, 0x00000000, 0x40FFFFFF, 0xFF000000, 0xC0808080}},
      // Transparency of palette entries is not an alpha channel.
      {TPngLayout::PaletteWithTransparency,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080}},
  };
  // Grey with alpha keeps the alpha bytes of kColours; plain grey and RGB come out opaque.
  for (const auto& c : cases) {
    TMemoryStream stream(MakePng(kColours, c.layout));
    TARGB8888 image;
    ASSERT_TRUE(image.LoadFromStream(&stream, "a.png")) << int(c.layout);
    EXPECT_EQ(Pixels(image), c.expected) << int(c.layout);
  }
}

TEST_F(ImageLoading, PngSkipsAFourBytePrefixButNotItsOwnSignature) {
  const auto png = MakePng(kColours, TPngLayout::Rgba);
  auto prefixed = png;
  prefixed.insert(prefixed.begin(), {'J', 'U', 'N', 'K'});
  // The plain file and the one with four junk bytes in front decode to the same pixels.
  for (const auto& file : {png, prefixed}) {
    TMemoryStream stream(file);
    TARGB8888 image;
    ASSERT_TRUE(image.LoadPngStream(&stream));
    EXPECT_EQ(Pixels(image), kColours.pixels);
  }
}

TEST_F(ImageLoading, JpegIsReadFromTheStartWhereverThePositionIs) {
  const TPixelStore photo = test::PhotoLike(24, 16, false);
  TMemoryStream stream(MakeJpeg(photo, false));
  // Position 100 lies inside the JPEG, yet decoding starts at byte 0; 40 per channel allows for
  // lossy coding.
  stream.SetPosition(100);
  TARGB8888 image;
  ASSERT_TRUE(image.LoadJpgStream(&stream));
  ExpectNear(*image.Store(), photo, 40);
  EXPECT_FALSE(image.HasAlpha());
}

TEST_F(ImageLoading, GreyJpegBecomesOpaqueColour) {
  const TPixelStore photo = test::PhotoLike(16, 16, false);
  TPixelStore grey = photo;
  // The expected grey copies each pixel's green byte into all three channels, with alpha FF.
  for (uint32_t& p : grey.pixels) p = 0xFF000000u | (p >> 8 & 255) * 0x010101u;
  TMemoryStream stream(MakeJpeg(photo, true));
  TARGB8888 image;
  ASSERT_TRUE(image.LoadFromStream(&stream, "g.jpg"));
  ExpectNear(*image.Store(), grey, 12);
}

TEST_F(ImageLoading, ExtensionChoosesTheDecoderInAnyCase) {
  const auto jpeg = MakeJpeg(test::PhotoLike(8, 8, false), false);
  const struct {
    const char* name;
    bool loads;
  } cases[] = {
      {"cg\\EV01.JPG", true}, {"a.b\\c.Jpg", true}, {"photo.jpeg", false},
      {"noext", false},       {"dir.jpg\\file", false}, {"x.bmp.txt", false},
  };
  // Every name loads without error, but only a last path component ending in .jpg, in any case,
  // gives a picture; .jpeg, a .jpg directory or a later extension give an empty image.
  for (const auto& c : cases) {
    TMemoryStream stream(jpeg);
    TARGB8888 image;
    EXPECT_TRUE(image.LoadFromStream(&stream, c.name)) << c.name;
    EXPECT_EQ(image.Empty(), !c.loads) << c.name;
  }
  // None of these names brings up the JPEG dialog.
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(ImageLoading, NoStreamChangesNothing) {
  TARGB8888 image;
  image.SetSize(2, 2);
  const uint32_t id = image.Id();
  // A null stream returns false and leaves the size and the id alone.
  EXPECT_FALSE(image.LoadFromStream(nullptr, "a.png"));
  EXPECT_EQ(image.GetWidth(), 2);
  EXPECT_EQ(image.Id(), id);
}

TEST_F(ImageLoading, ThirtyTwoBitBmpWithZeroAlphaLoadsTransparent) {
  TMemoryStream stream(test::MakeBmp(
      {.width = 2, .height = 1, .bits = 32, .pixels = test::PackRows(32, {{0x00123456, 0x00FFFFFF}})}));
  TARGB8888 image;
  ASSERT_TRUE(image.LoadBmpStream(&stream));
  // The fourth byte is kept as alpha even when every pixel's is zero.
  EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0x00123456, 0x00FFFFFF}));
  EXPECT_TRUE(image.HasAlpha());
}

std::vector<uint8_t> WithIhdrSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  // IHDR data starts at byte 16; its CRC covers the type and the data.
  for (int i = 0; i < 4; ++i) {
    // Width and height are written big-endian into bytes 16-19 and 20-23.
    png[16 + size_t(i)] = uint8_t(width >> (24 - 8 * i));
    png[20 + size_t(i)] = uint8_t(height >> (24 - 8 * i));
  }
  // 17 bytes are the 4-byte type and the 13 data bytes; the CRC follows at byte 29.
  const uLong crc = crc32(0, png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
  return png;
}

TEST_F(ImageLoading, UnreadableBmpAndPngRaiseTheLoadErrorAndLeaveTheImageEmpty) {
  auto png = MakePng(test::PhotoLike(32, 32, true), TPngLayout::Rgba);
  auto truncated = png;
  truncated.resize(png.size() / 2);
  auto badCrc = png;
  // Byte 30 lies inside the IHDR CRC.
  badCrc[30] ^= 1;
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"half.png", truncated},
      {"crc.png", badCrc},
      {"wide.png", WithIhdrSize(png, 16385, 1)},
      {"huge.png", WithIhdrSize(png, 16384, 16385)},
      {"empty.png", {}},
      {"text.bmp", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const auto& c : cases) {
    TMemoryStream stream(c.file);
    TARGB8888 image;
    // The 4 x 4 picture set here must be gone after the throw.
    image.SetSize(4, 4);
    try {
      image.LoadFromStream(&stream, c.name);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const EImageError& e) {
      EXPECT_EQ(e.what(), c.name + Sjis("の読み込みに失敗しました"));
    }
    EXPECT_TRUE(image.Empty()) << c.name;
  }
}

TEST_F(ImageLoading, RejectedJpegShowsTheMessageAndLeavesTheImageEmpty) {
  auto jpeg = MakeJpeg(test::PhotoLike(8, 8, false), false);
  auto noFrame = jpeg;
  noFrame.resize(20);
  auto tooLarge = jpeg;
  // The baseline frame header (0xFFC0) holds the height, then the width.
  for (size_t i = 0; i + 8 < tooLarge.size(); ++i)
    if (tooLarge[i] == 0xFF && tooLarge[i + 1] == 0xC0) {
      tooLarge[i + 7] = 0x40; // width 16384 + 8
      tooLarge[i + 8] = 0x08;
      tooLarge[i + 5] = 0x40; // height 16384 + 8
      tooLarge[i + 6] = 0x08;
      break;
    }
  // Empty, text, a file cut to 20 bytes, and one claiming 16392 x 16392.
  const std::vector<uint8_t> cases[] = {{}, {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}, noFrame, tooLarge};
  for (const auto& file : cases) {
    TMemoryStream stream(file);
    TARGB8888 image;
    // Refused JPEGs still return true; the image is left empty.
    EXPECT_TRUE(image.LoadFromStream(&stream, "bad.jpg"));
    EXPECT_TRUE(image.Empty());
  }
  // One dialog per file, each with the JPEG message and a single OK button.
  ASSERT_EQ(dialogs.Shown().size(), std::size(cases));
  for (const auto& shown : dialogs.Shown()) {
    EXPECT_EQ(shown.message, jpegMessage);
    ASSERT_EQ(shown.buttons.size(), 1u);
    EXPECT_EQ(shown.buttons[0].text, "OK");
  }
}

TEST_F(ImageLoading, LoadRenewsTheIdAndClearsTheHooks) {
  TMemoryStream stream(MakePng(kColours, TPngLayout::Rgb));
  TARGB8888 image;
  // The hook would report alpha; the load clears it, so the opaque RGB picture reports none.
  image.OnHasAlpha = [] { return true; };
  const uint32_t before = image.Id();
  ASSERT_TRUE(image.LoadFromStream(&stream, "x.png"));
  EXPECT_NE(image.Id(), before);
  EXPECT_FALSE(image.OnHasAlpha);
  EXPECT_FALSE(image.HasAlpha());
}

} // namespace
} // namespace vel
