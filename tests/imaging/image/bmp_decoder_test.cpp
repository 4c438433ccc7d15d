/*
 * Checks DecodeBmpStream against files built by MakeBmp. The first table covers each bit depth,
 * the core and version 5 headers, bit fields and both RLE forms, comparing whole pixel vectors.
 * The second table shows how RLE runs, literals and deltas are clipped at a row's end. Decoding
 * starts at the stream's position, and every broken file in the last table must raise EImageError
 * with the one Bitmap message.
 */
#include "imaging/image_fixtures.h"

#include "base/stream.h"
#include "imaging/image/image_codecs.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::MakeBmp;
using test::PackRows;
using test::TBmpSpec;

// Palette and packed colours carry no alpha, so decoded pixels of depths up to 24 bits are
// expected with alpha FF.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// Any EImageError from the decoder passes straight through to the test.
std::vector<uint32_t> Decode(const std::vector<uint8_t>& file) {
  TMemoryStream stream(file);
  auto store = DecodeBmpStream(stream);
  return store->pixels;
}

struct TVariant {
  const char* name;
  TBmpSpec spec;
  std::vector<uint32_t> expected; // 3 x 2, top row first
};

// PackRows takes rows in file order, so in a bottom-up file the first row is the bottom one: in
// the 1-bit case {1, 0, 1} becomes the top row white, black, white.
TEST(BmpDecoder, ReadsEveryVariantWindowsWrites) {
  const std::vector<uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const std::vector<uint32_t> colours{kRed, kGreen, kBlue, kWhite, kBlack, kRed};
  // RLE8: bottom row by a run of 2 and a delta, top row by a 3-pixel literal.
  const std::vector<uint8_t> rle8{2, 4, 0, 2, 1, 0, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 1};
  // RLE4: bottom row by a run of alternating indexes, top row by a literal.
  const std::vector<uint8_t> rle4{3, 0x40, 0, 0, 0, 3, 0x12, 0x30, 0, 1};

  // In the RLE8 data the run 2, 4 paints two whites, the delta 1, 0 skips the third pixel, which
  // comes out black, and the literal 1, 2, 3 is padded with a zero to an even length. In the
  // 32-bit bit-field case red sits in the low byte and blue in the third, so 0x330000FF reads as
  // 0x33FF0000.
  const TVariant variants[] = {
      {"1-bit", {.width = 3, .height = 2, .bits = 1, .palette = {0x000000, 0xFFFFFF},
                 .pixels = PackRows(1, {{0, 1, 1}, {1, 0, 1}})},
       {kWhite, kBlack, kWhite, kBlack, kWhite, kWhite}},
      {"4-bit, short palette",
       {.width = 3, .height = 2, .bits = 4, .palette = palette, .coloursUsed = 5,
        .pixels = PackRows(4, {{4, 0, 1}, {1, 2, 3}})},
       {kRed, kGreen, kBlue, kWhite, kBlack, kRed}},
      {"8-bit top-down",
       {.width = 3, .height = -2, .bits = 8, .palette = palette, .coloursUsed = 5,
        .pixels = PackRows(8, {{1, 2, 3}, {4, 0, 1}})},
       colours},
      {"8-bit, index past the palette is black",
       {.width = 3, .height = -2, .bits = 8, .palette = palette, .coloursUsed = 5,
        .pixels = PackRows(8, {{1, 2, 3}, {4, 0, 200}})},
       {kRed, kGreen, kBlue, kWhite, kBlack, kBlack}},
      {"16-bit 5-5-5",
       {.width = 3, .height = 2, .bits = 16, .pixels = PackRows(16, {{0x7FFF, 0, 0x7C00}, {0x7C00, 0x03E0, 0x001F}})},
       colours},
      {"16-bit 5-6-5 bit fields",
       {.width = 3, .height = 2, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
        .pixels = PackRows(16, {{0xFFFF, 0, 0xF800}, {0xF800, 0x07E0, 0x001F}})},
       colours},
      {"24-bit", {.width = 3, .height = 2, .bits = 24,
                  .pixels = PackRows(24, {{0xFFFFFF, 0, 0xFF0000}, {0xFF0000, 0x00FF00, 0x0000FF}})},
       colours},
      {"24-bit, core header",
       {.infoSize = 12, .width = 3, .height = 2, .bits = 24,
        .pixels = PackRows(24, {{0xFFFFFF, 0, 0xFF0000}, {0xFF0000, 0x00FF00, 0x0000FF}})},
       colours},
      {"8-bit, core header with 3-byte palette",
       {.infoSize = 12, .width = 3, .height = 2, .bits = 8, .palette = {0xFF0000, 0x00FF00, 0x0000FF},
        .pixels = PackRows(8, {{2, 1, 0}, {0, 1, 2}})},
       {kRed, kGreen, kBlue, kBlue, kGreen, kRed}},
      {"32-bit keeps its fourth byte",
       {.width = 3, .height = 2, .bits = 32,
        .pixels = PackRows(32, {{0x00FFFFFF, 0x80000000, 0x12FF0000}, {0xFFFF0000, 0x0000FF00, 0x7F0000FF}})},
       {0xFFFF0000, 0x0000FF00, 0x7F0000FF, 0x00FFFFFF, 0x80000000, 0x12FF0000}},
      {"32-bit bit fields with alpha mask, version 5 header",
       {.infoSize = 124, .width = 3, .height = 2, .bits = 32, .compression = 3,
        .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
        .pixels = PackRows(32, {{0x11FFFFFF, 0x22000000, 0x330000FF}, {0x440000FF, 0x5500FF00, 0x66FF0000}})},
       {0x44FF0000, 0x5500FF00, 0x660000FF, 0x11FFFFFF, 0x22000000, 0x33FF0000}},
      {"RLE8 with delta", {.width = 3, .height = 2, .bits = 8, .compression = 1, .palette = palette,
                           .coloursUsed = 5, .pixels = rle8},
       {kRed, kGreen, kBlue, kWhite, kWhite, kBlack}},
      {"RLE4", {.width = 3, .height = 2, .bits = 4, .compression = 2, .palette = palette, .coloursUsed = 5,
                .pixels = rle4},
       {kRed, kGreen, kBlue, kWhite, kBlack, kWhite}},
  };
  for (const auto& v : variants) EXPECT_EQ(Decode(MakeBmp(v.spec)), v.expected) << v.name;
}

// Each file is two rows tall with the five-entry palette, and its depth follows the compression: 8
// bits for RLE8, 4 for RLE4.
TEST(BmpDecoder, ClipsRunsAtTheRowEnd) {
  const std::vector<uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const struct {
    const char* name;
    int32_t width;
    uint32_t compression;
    std::vector<uint8_t> data;
    std::vector<uint32_t> expected; // two rows, top row first
  } cases[] = {
      {"RLE8 run over the padding", 3, 1, {4, 1, 0, 0, 3, 2, 0, 1},
       {kGreen, kGreen, kGreen, kRed, kRed, kRed}},
      {"RLE8 run at x = width", 3, 1, {3, 1, 1, 4, 0, 0, 0, 3, 2, 3, 4, 0, 1, 4, 0, 1},
       {kGreen, kBlue, kWhite, kRed, kRed, kRed}},
      {"RLE8 literal over the padding", 3, 1, {0, 4, 1, 2, 3, 4, 0, 0, 3, 4, 0, 1},
       {kWhite, kWhite, kWhite, kRed, kGreen, kBlue}},
      {"RLE4 literal over the padding", 3, 2, {0, 4, 0x12, 0x34, 0, 0, 4, 0x40, 0, 1},
       {kWhite, kBlack, kWhite, kRed, kGreen, kBlue}},
      {"RLE4 run at x = width", 3, 2, {3, 0x31, 2, 0x44, 0, 0, 4, 0x23, 0, 1},
       {kGreen, kBlue, kGreen, kBlue, kRed, kBlue}},
      {"RLE4 odd width 5", 5, 2, {6, 0x12, 0, 0, 0, 6, 0x43, 0x21, 0x00, 0, 0, 1},
       {kWhite, kBlue, kGreen, kRed, kBlack, kRed, kGreen, kRed, kGreen, kRed}},
      {"delta after a clipped run stays in the row", 3, 1, {4, 1, 0, 2, 0, 1, 1, 2, 0, 1},
       {kBlack, kBlack, kBlack, kRed, kRed, kRed}},
  };
  // In "RLE8 run at x = width" the run of 1 after three reds starts at x = 3 and is dropped, and
  // the bytes after the end-of-picture code 0, 1 change nothing. In "RLE4 odd width 5" the run 6,
  // 0x12 alternates red and green and loses its sixth pixel, and the six-nibble literal is padded
  // to four bytes. In the last case the delta 0, 1 moves up a row without wrapping, so the green
  // run after it lands past the row end and the top row stays black.
  for (const auto& c : cases)
    EXPECT_EQ(Decode(MakeBmp({.width = c.width, .height = 2, .bits = uint16_t(c.compression == 1 ? 8 : 4),
                              .compression = c.compression, .palette = palette, .coloursUsed = 5,
                              .pixels = c.data})),
              c.expected)
        << c.name;
}

// The five 0xEE bytes are passed over by positioning, and the header's pixel offset still counts
// from the BMP's own first byte.
TEST(BmpDecoder, ReadsFromTheStreamPosition) {
  auto file = MakeBmp({.width = 1, .height = 1, .bits = 24, .pixels = PackRows(24, {{0x123456}})});
  file.insert(file.begin(), 5, 0xEE);
  TMemoryStream stream(file);
  stream.SetPosition(5);
  EXPECT_EQ(DecodeBmpStream(stream)->pixels, std::vector<uint32_t>{0xFF123456});
}

TEST(BmpDecoder, RefusesBrokenFilesWithItsMessage) {
  const std::vector<uint32_t> palette{0x000000, 0xFFFFFF};
  auto truncated = MakeBmp({.width = 3, .height = 2, .bits = 24, .pixels = PackRows(24, {{1, 2, 3}, {4, 5, 6}})});
  truncated.resize(truncated.size() - 4);
  auto shortPalette = MakeBmp({.width = 1, .height = 1, .bits = 8, .palette = palette, .coloursUsed = 256});
  // Fourteen file-header bytes, the 40-byte info header and only two of the 256 palette entries
  // the header promises.
  shortPalette.resize(14 + 40 + 8);
  auto missingMasks = MakeBmp({.width = 1, .height = 1, .bits = 16, .compression = 3});
  // Only one of the three four-byte masks survives.
  missingMasks.resize(14 + 40 + 4);
  auto offsetPastEnd = MakeBmp({.width = 1, .height = 1, .bits = 24, .pixels = PackRows(24, {{1}})});
  // Byte 10 is the low byte of the pixel-data offset; 0xF0 puts it at 240, past this 58-byte file.
  offsetPastEnd[10] = 0xF0;
  auto notBmp = MakeBmp({.width = 1, .height = 1, .bits = 24, .pixels = PackRows(24, {{1}})});
  notBmp[1] = 'X';

  // The RLE cases leave the picture in different ways: a delta of five rows in a one-row picture,
  // a delta of three from x = 1 in a three-wide row, a run or literal after an end-of-line has
  // left the only row, and an eight-nibble literal with one data byte. Negative heights are
  // refused with RLE, and INT32_MIN has no positive counterpart in int32_t.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"not a BMP", notBmp},
      {"truncated rows", truncated},
      {"palette past the end", shortPalette},
      {"bit fields past the end", missingMasks},
      {"pixel offset past the end", offsetPastEnd},
      {"split mask", MakeBmp({.width = 1, .height = 1, .bits = 16, .compression = 3, .masks = {0xF00F, 0x0F00, 0x00F0},
                              .pixels = PackRows(16, {{0}})})},
      {"16-bit mask over 16 bits",
       MakeBmp({.width = 1, .height = 1, .bits = 16, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF},
                .pixels = PackRows(16, {{0}})})},
      {"RLE8 delta past the picture",
       MakeBmp({.width = 3, .height = 1, .bits = 8, .compression = 1, .palette = palette, .pixels = {0, 2, 0, 5}})},
      {"RLE8 delta right of a clipped run",
       MakeBmp({.width = 3, .height = 1, .bits = 8, .compression = 1, .palette = palette,
                .pixels = {4, 1, 0, 2, 1, 0, 0, 1}})},
      {"RLE4 delta past the row end",
       MakeBmp({.width = 3, .height = 2, .bits = 4, .compression = 2, .palette = palette,
                .pixels = {1, 0x11, 0, 2, 3, 0, 0, 1}})},
      {"RLE8 run on a row past the picture",
       MakeBmp({.width = 3, .height = 1, .bits = 8, .compression = 1, .palette = palette,
                .pixels = {0, 0, 1, 1, 0, 1}})},
      {"RLE8 literal on a row past the picture",
       MakeBmp({.width = 3, .height = 1, .bits = 8, .compression = 1, .palette = palette,
                .pixels = {3, 1, 0, 0, 0, 3, 1, 1, 1, 0, 0, 1}})},
      {"RLE4 run on a row past the picture",
       MakeBmp({.width = 5, .height = 1, .bits = 4, .compression = 2, .palette = palette,
                .pixels = {6, 0x11, 0, 0, 2, 0x11, 0, 1}})},
      {"RLE4 literal past the data",
       MakeBmp({.width = 8, .height = 1, .bits = 4, .compression = 2, .palette = palette, .pixels = {0, 8, 0x11}})},
      {"top-down RLE", MakeBmp({.width = 1, .height = -1, .bits = 8, .compression = 1, .palette = palette,
                                .pixels = {1, 0, 0, 1}})},
      {"wider than the limit", MakeBmp({.width = 16385, .height = 1, .bits = 1, .palette = palette})},
      {"taller than the limit", MakeBmp({.width = 1, .height = -16385, .bits = 1, .palette = palette})},
      {"most negative height", MakeBmp({.width = 1, .height = INT32_MIN, .bits = 24})},
      {"zero width", MakeBmp({.width = 0, .height = 1, .bits = 24})},
      {"2 bits per pixel", MakeBmp({.width = 1, .height = 1, .bits = 2, .pixels = {0, 0, 0, 0}})},
      {"24-bit claiming RLE8", MakeBmp({.width = 1, .height = 1, .bits = 24, .compression = 1, .pixels = {0, 1}})},
      {"unknown header size", MakeBmp({.infoSize = 64, .width = 1, .height = 1, .bits = 24, .pixels = {0, 0, 0, 0}})},
  };
  // Each case must throw; returning at all is a failure, and the message is the same for every
  // kind of fault.
  for (const auto& c : cases) {
    TMemoryStream stream(c.file);
    try {
      DecodeBmpStream(stream);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const EImageError& e) {
      EXPECT_EQ(e.what(), Sjis("Bitmapの読み込みに失敗")) << c.name;
    }
  }
}

} // namespace
} // namespace vel
