/*
 * Builds BMP files in memory and loads them with LoadBMPIntoSurface into surfaces backed by plain
 * memory, checking conversion of each source depth to 32- and 16-bit surfaces, clipping, and the
 * error text returned for each malformed input, where an empty string means success. The last test
 * loads through a display surface from a file and from a hand-built archive, and checks that
 * failures reach the log.
 */
#include "devices/ksgx_bmp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devices/ks_archive.h"
#include "devices/ksgx_surface.h"
#include "platform/back_buffer.h"
#include "platform/sjis.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

namespace vel {
namespace {

using TBytes = std::vector<uint8_t>;

// Little-endian writers, the byte order of every BMP header field built here.
void PutU16(TBytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(TBytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct TBmpSpec {
  int32_t width = 2;
  int32_t height = 2;
  uint16_t bits = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> masks;
  std::vector<uint32_t> palette;
};

// A BMP file; `rows` are the rows as stored (bottom-up unless the height is
// negative), each padded here to four bytes.
TBytes Bmp(const TBmpSpec& spec, const std::vector<TBytes>& rows) {
  TBytes out = {'B', 'M'};
  // The file size and reserved fields are written as zero.
  PutU32(out, 0);
  PutU32(out, 0);
  // Pixel data follows the 14-byte file header, the 40-byte information header and any masks and
  // palette entries of four bytes each; an 8-bit picture with three colours starts at 14 + 40 + 12
  // = 66.
  const uint32_t dataOffset =
      static_cast<uint32_t>(14 + 40 + spec.masks.size() * 4 + spec.palette.size() * 4);
  PutU32(out, dataOffset);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(spec.width));
  PutU32(out, static_cast<uint32_t>(spec.height));
  PutU16(out, 1);
  PutU16(out, spec.bits);
  PutU32(out, spec.compression);
  // Image size and both resolutions are zero; next comes the palette length as the colours-used
  // count, then zero important colours.
  for (int i = 0; i < 3; ++i) PutU32(out, 0);
  PutU32(out, static_cast<uint32_t>(spec.palette.size()));
  PutU32(out, 0);
  for (uint32_t m : spec.masks) PutU32(out, m);
  for (uint32_t c : spec.palette) PutU32(out, c);
  // Each row is taken by value so padding leaves the caller's rows alone; a 2-pixel 24-bit row of
  // 6 bytes becomes 8.
  for (TBytes row : rows) {
    while (row.size() % 4) row.push_back(0);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A locked surface of its own memory, 16 or 32 bits.
struct TTestSurface {
  // Memory starts as 0xAB bytes, so pixels the loader never writes read back as 0xABABABAB; the
  // pitch has no padding beyond w * bits / 8.
  TTestSurface(int32_t w, int32_t h, int32_t bits, uint32_t greenMask = 0)
      : memory(static_cast<size_t>(w * h * bits / 8), 0xAB) {
    desc.bits = memory.data();
    desc.width = w;
    desc.height = h;
    desc.pitch = w * bits / 8;
    desc.rgbBitCount = bits;
    desc.greenMask = greenMask;
  }
  uint32_t At(int x, int y) const {
    uint32_t v = 0;
    // Copies rgbBitCount / 8 bytes, 2 or 4, into v.
    std::memcpy(&v, memory.data() + y * desc.pitch + x * desc.rgbBitCount / 8, desc.rgbBitCount / 8);
    return v;
  }
  std::vector<uint8_t> memory;
  TSurfaceDesc desc;
};

std::string Load(const TBytes& bmp, const TSurfaceDesc& desc) {
  TMemoryStream stream(bmp.data(), bmp.size());
  return LoadBMPIntoSurface(stream, desc);
}

TEST(KsgxBmp, EachDepthFillsA32BitSurfaceTopRowFirst) {
  struct TCase {
    const char* what;
    TBmpSpec spec;
    std::vector<TBytes> rows;
  };
  // Every case encodes the same 2x2 picture, so the expectations are shared. 24-bit data is stored
  // blue, green, red, so bytes 03 02 01 read 0xFF010203 with alpha set to 0xFF; the top-down case
  // lists rows in display order because its height is negative.
  const TCase cases[] = {
      {"24 bits", {2, 2, 24, 0, {}, {}}, {{0x30, 0x20, 0x10, 0, 0, 0}, {0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF}}},
      {"32 bits", {2, 2, 32, 0, {}, {}},
       {{0x30, 0x20, 0x10, 0x00, 0, 0, 0, 0}, {0x03, 0x02, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x00}}},
      {"32-bit fields", {2, 2, 32, 3, {0xFF, 0xFF00, 0xFF0000}, {}},
       {{0x10, 0x20, 0x30, 0x00, 0, 0, 0, 0}, {0x01, 0x02, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0x00}}},
      {"8 bits", {2, 2, 8, 0, {}, {0x00102030, 0x00010203, 0x00FFFFFF}}, {{0, 0xFE}, {1, 2}}},
      {"top-down", {2, -2, 24, 0, {}, {}}, {{0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF}, {0x30, 0x20, 0x10, 0, 0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTestSurface surface(2, 2, 32);
    ASSERT_EQ(Load(Bmp(c.spec, c.rows), surface.desc), "");
    EXPECT_EQ(surface.At(0, 0), 0xFF010203u);
    EXPECT_EQ(surface.At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(surface.At(0, 1), 0xFF102030u);
  }
}

TEST(KsgxBmp, SixteenBitSourcesAndSurfacesKeepTheirComposition) {
  // 5-5-5 white-ish red 0x7C00 and 5-6-5 bit fields green 0x07E0.
  const TBytes rgb555 = Bmp({2, 1, 16, 0, {}, {}}, {{0x00, 0x7C, 0x1F, 0x00}});
  const TBytes fields565 = Bmp({2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}}, {{0xE0, 0x07, 0x00, 0xF8}});
  TTestSurface s565(2, 1, 16, 0x07E0);
  ASSERT_EQ(Load(rgb555, s565.desc), "");
  // 5-5-5 red 0x7C00 becomes 5-6-5 red 0xF800 and blue 0x001F is unchanged; the surface's
  // greenMask chooses its layout.
  EXPECT_EQ(s565.At(0, 0), 0xF800u);
  EXPECT_EQ(s565.At(1, 0), 0x001Fu);
  TTestSurface s555(2, 1, 16, 0x03E0);
  ASSERT_EQ(Load(fields565, s555.desc), "");
  // 5-6-5 green 0x07E0 narrows to 5-5-5 0x03E0, and red 0xF800 to 0x7C00.
  EXPECT_EQ(s555.At(0, 0), 0x03E0u);
  EXPECT_EQ(s555.At(1, 0), 0x7C00u);
  TTestSurface s32(2, 1, 32);
  ASSERT_EQ(Load(fields565, s32.desc), "");
  // On 32 bits the full green widens to 0xFF, giving 0xFF00FF00.
  EXPECT_EQ(s32.At(0, 0), 0xFF00FF00u);
}

// Only the overlap of picture and surface is written: the 1x1 surface takes the 3x2 picture's top
// row, stored second, as 0xFF070809, and a 1x1 picture leaves the rest of a 3x3 surface at its
// fill value.
TEST(KsgxBmp, PicturesAreClippedToTheSurface) {
  TTestSurface small(1, 1, 32);
  ASSERT_EQ(Load(Bmp({3, 2, 24, 0, {}, {}}, {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {9, 8, 7, 0, 0, 0, 0, 0, 0}}), small.desc),
            "");
  EXPECT_EQ(small.At(0, 0), 0xFF070809u);
  TTestSurface large(3, 3, 32);
  ASSERT_EQ(Load(Bmp({1, 1, 24, 0, {}, {}}, {{9, 8, 7}}), large.desc), "");
  EXPECT_EQ(large.At(0, 0), 0xFF070809u);
  EXPECT_EQ(large.At(1, 0), 0xABABABABu);
  EXPECT_EQ(large.At(0, 1), 0xABABABABu);
}

TEST(KsgxBmp, BadHeadersAndShortDataAreReported) {
  const std::string shortRead = Sjis("ビットマップの読みこみ中に、エラーが発生しました");
  const std::string badDepth = Sjis("色数が8ビット～32ビットの範囲のビットマップを、LoadBMPには指定してください");
  const std::string bad = Sjis("不正なビットマップです");
  // notBm is a well-formed 2x2 picture with a spoilt signature; shortInfo restores it but cuts the
  // file at 30 bytes, inside the 40-byte information header.
  TBytes notBm = Bmp({}, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}});
  notBm[0] = 'X';
  TBytes shortInfo = notBm;
  shortInfo[0] = 'B';
  shortInfo.resize(30);
  // The header claims 0x7FFFFFFF by 0x7FFFFFFF pixels yet the file holds one short row, and the
  // expected result is a short read.
  TBytes hugeWidth = Bmp({0x7FFFFFFF, 0x7FFFFFFF, 32, 0, {}, {}}, {{1, 2, 3, 4}});
  struct TCase {
    const char* what;
    TBytes bmp;
    std::string error;
  };
  const TCase cases[] = {
      {"not BM", notBm, Sjis("不正なBMPファイルです")},
      {"short file header", TBytes{'B', 'M', 0}, shortRead},
      {"short information header", shortInfo, Sjis("LoadBMP中に、読み込みエラーが発生しました")},
      {"4 bits", Bmp({2, 2, 4, 0, {}, {}}, {{0}, {0}}), badDepth},
      {"1 bit", Bmp({2, 2, 1, 0, {}, {}}, {{0}, {0}}), badDepth},
      {"run-length coded", Bmp({2, 2, 8, 1, {}, {0}}, {{0, 0}, {0, 0}}), bad},
      {"24-bit fields", Bmp({2, 2, 24, 3, {1, 2, 4}, {}}, {{0}, {0}}), bad},
      {"zero width", Bmp({0, 2, 24, 0, {}, {}}, {}), bad},
      {"rows missing", Bmp({2, 2, 24, 0, {}, {}}, {{1, 2, 3, 4, 5, 6}}), shortRead},
      {"huge dimensions", hugeWidth, shortRead},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTestSurface surface(4, 4, 32);
    EXPECT_EQ(Load(c.bmp, surface.desc), c.error);
  }
  // A surface reporting 8 bits per pixel is refused as a bad bitmap even though the file itself is
  // valid.
  TTestSurface eightBit(2, 2, 16);
  eightBit.desc.rgbBitCount = 8;
  EXPECT_EQ(Load(Bmp({}, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}}), eightBit.desc), bad);
}

TEST(KsgxBmp, DisplaySurfaceLoadsFromAFileAndFromAnArchive) {
  test::TTempDir dir;
  // Failures go to the display's log in the game folder.
  test::TInFolder inFolder(dir.Path());
  const TBytes bmp = Bmp({1, 1, 24, 0, {}, {}}, {{9, 8, 7}});
  const auto file = dir.Write("p.bmp", std::string(bmp.begin(), bmp.end()));
  TBytes archive;
  // The archive holds four zero bytes, the tag, an entry count of 1, padding to 256, then one
  // 268-byte entry with the data offset 256 + 268, two sizes equal to the BMP's length and the
  // name 'P' at byte 12 of the entry; the BMP follows.
  PutU32(archive, 0);
  archive.insert(archive.end(), {'K', 'S', 'A', '0'});
  PutU32(archive, 1);
  archive.resize(256);
  PutU32(archive, 256 + 268);
  PutU32(archive, static_cast<uint32_t>(bmp.size()));
  PutU32(archive, static_cast<uint32_t>(bmp.size()));
  archive.resize(256 + 268);
  archive[256 + 12] = 'P';
  archive.insert(archive.end(), bmp.begin(), bmp.end());
  const auto arc = dir.Write("a.ksa", std::string(archive.begin(), archive.end()));

  TBackBuffer buffer;
  buffer.Reset(2, 2);
  TKSGXGenSurface surface(buffer);
  ASSERT_TRUE(KSGXLoadFromFile(surface, file));
  EXPECT_EQ(buffer.Pixels()[0], 0xFF070809u);
  EXPECT_FALSE(surface.Locked());
  buffer.Reset(2, 2);
  // The name "p" finds the entry stored as 'P'.
  ASSERT_TRUE(KSGXLoadFromArchive(surface, arc, "p"));
  EXPECT_EQ(buffer.Pixels()[0], 0xFF070809u);
  EXPECT_FALSE(KSGXLoadFromArchive(surface, arc, "q"));
  EXPECT_FALSE(KSGXLoadFromFile(surface, dir.Path() / "none.bmp"));
  // A lost buffer cannot be locked, so the load fails and logs the lock failure.
  buffer.MarkLost();
  EXPECT_FALSE(KSGXLoadFromFile(surface, file));
  const std::string log = dir.Read("ksgx.debug");
  for (const char* reason : {"アーカイブからのビットマップの読み取りに失敗しました", "が、見つかりません",
                             "LoadBMP中にサーフェスがロックできませんでした"})
    EXPECT_NE(log.find(Sjis(reason)), std::string::npos) << reason;
}

} // namespace
} // namespace vel
