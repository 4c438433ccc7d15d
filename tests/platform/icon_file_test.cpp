/*
 * Builds ICO files in memory byte by byte and checks how DecodeIcon reads them. It covers palette
 * and mask handling for bitmap entries, keeping 32-bit alpha, picking the largest entry, decoding
 * an embedded PNG and refusing malformed input. It also checks that TPrivateIconFile writes a
 * fresh owner-only PNG for each object in the given folder and deletes it when the object goes.
 * The helpers write little-endian fields in the layout the decoder parses.
 */
#include "platform/icon_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vel {
namespace {

// Writes little-endian: 0x1234 appends the byte 0x34, then 0x12.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A DIB entry of width x height: bottom-up colour rows, then the mask rows.
std::string Dib(int32_t width, int32_t height, uint32_t bits, const std::vector<uint32_t>& palette,
                const std::vector<std::string>& colourRowsTopDown, const std::vector<std::string>& maskRowsTopDown) {
  std::string out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  // The height is doubled because an icon DIB stacks its colour rows and its mask rows, so an icon
  // 2 high is written as 4.
  Put32(out, static_cast<uint32_t>(height * 2));
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0); // no compression
  // Three zero fields, then the colour count and a final zero, complete the 40-byte header:
  // 4+4+4+2+2+4+12+4+4 = 40.
  for (int i = 0; i < 3; ++i) Put32(out, 0);
  Put32(out, static_cast<uint32_t>(palette.size())); // colours used
  Put32(out, 0);
  for (uint32_t colour : palette) Put32(out, colour);
  // Rows are given top-down but stored bottom-up, so each list is appended in reverse.
  for (auto it = colourRowsTopDown.rbegin(); it != colourRowsTopDown.rend(); ++it) out += *it;
  for (auto it = maskRowsTopDown.rbegin(); it != maskRowsTopDown.rend(); ++it) out += *it;
  return out;
}

struct TEntry {
  uint8_t width, height;
  uint16_t bits;
  std::string data;
};

std::string Ico(const std::vector<TEntry>& entries) {
  std::string out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(entries.size()));
  // Image data starts after the 6-byte header and one 16-byte directory entry per image; with two
  // entries the first image begins at byte 38.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const TEntry& e : entries) {
    out += static_cast<char>(e.width);
    out += static_cast<char>(e.height);
    // The palette count and reserved bytes are zero; planes, bit count, data size and offset then
    // fill out the 16-byte entry.
    out += '\0';
    out += '\0';
    Put16(out, 1);
    Put16(out, e.bits);
    Put32(out, static_cast<uint32_t>(e.data.size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(e.data.size());
  }
  for (const TEntry& e : entries) out += e.data;
  return out;
}

// Each mask row is padded to 4 bytes. Bit 7 of the first byte is the leftmost pixel, so 0x40 sets
// the second pixel of the top row, which is the top-right pixel of a 2-wide icon.
const std::string kMask2x2 = std::string("\x40\0\0\0", 4) + std::string("\0\0\0\0", 4); // top-right transparent

std::string Row32(std::initializer_list<uint32_t> pixels) {
  std::string out;
  for (uint32_t p : pixels) Put32(out, p);
  return out;
}

TEST(IconFile, BitmapEntriesTakeTheirPaletteAndMask) {
  // 4-bit: indices 1,2 / 2,1 with the mask making the top-right pixel transparent.
  const std::string fourBit = Dib(2, 2, 4, {0x000000, 0x00FF0000, 0x000000FF}, {std::string("\x12\0\0\0", 4),
                                                                              std::string("\x21\0\0\0", 4)},
                                  {kMask2x2.substr(0, 4), kMask2x2.substr(4)});
  const auto picture = DecodeIcon(Ico({{2, 2, 4, fourBit}}));
  ASSERT_TRUE(picture);
  // The nibbles 1 and 2 of the top row pick 0x00FF0000 and 0x000000FF; opaque pixels gain alpha
  // 0xFF, and the masked top-right pixel becomes 0.
  EXPECT_EQ(picture->pixels, (std::vector<uint32_t>{0xFFFF0000, 0x00000000, 0xFF0000FF, 0xFFFF0000}));

  // 32-bit with alpha keeps it and ignores the mask.
  const std::string alpha = Dib(2, 2, 32, {}, {Row32({0x80102030, 0xFF405060}), Row32({0x00000000, 0x01020304})},
                                {kMask2x2.substr(0, 4), kMask2x2.substr(4)});
  const auto withAlpha = DecodeIcon(Ico({{2, 2, 32, alpha}}));
  ASSERT_TRUE(withAlpha);
  // The masked top-right pixel keeps 0xFF405060 and the unmasked bottom-left pixel keeps alpha 0,
  // so the mask has no effect.
  EXPECT_EQ(withAlpha->pixels, (std::vector<uint32_t>{0x80102030, 0xFF405060, 0x00000000, 0x01020304}));
}

TEST(IconFile, TheLargestEntryWinsAndPngEntriesDecode) {
  test::TTempDir dir;
  TIconPicture big{3, 3, std::vector<uint32_t>(9, 0x80FF8000u)};
  ASSERT_TRUE(WriteIconPng(dir.Path() / "big.png", big));
  std::ifstream in(dir.Path() / "big.png", std::ios::binary);
  std::stringstream png;
  png << in.rdbuf();
  const std::string small = Dib(2, 2, 24, {}, {std::string(8, '\x11'), std::string(8, '\x22')},
                                {kMask2x2.substr(0, 4), kMask2x2.substr(4)});
  // The 2 by 2 bitmap entry comes first, yet the 3 by 3 PNG entry is the one returned.
  const auto picture = DecodeIcon(Ico({{2, 2, 24, small}, {3, 3, 32, png.str()}}));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 3);
  EXPECT_EQ(picture->pixels, big.pixels);
}

// The tray's picture lies in a folder others may share: each file is made
// anew under a name of its own, private, and goes with its object.
TEST(IconFile, ThePrivateIconFileIsMadeAnewPrivateAndRemoved) {
  test::TTempDir dir;
  const TIconPicture picture{2, 1, {0xFF112233u, 0x80445566u}};
  std::filesystem::path first;
  {
    const auto file = TPrivateIconFile::Create(picture, dir.Path());
    const auto other = TPrivateIconFile::Create(picture, dir.Path());
    ASSERT_TRUE(file && other);
    first = file->Path();
    EXPECT_NE(first, other->Path());
    EXPECT_EQ(first.parent_path(), dir.Path());
    const std::string name = first.filename().string();
    // 19 characters is the 9-character prefix, 6 more characters and the 4-character extension.
    EXPECT_TRUE(name.starts_with("vel-icon-") && name.ends_with(".png") && name.size() == 19) << name;
    EXPECT_EQ(std::filesystem::status(first).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream in(first, std::ios::binary);
    std::stringstream png;
    png << in.rdbuf();
    // The file bytes must equal EncodeIconPng's output for the same picture. Wrapped as a PNG icon
    // entry, they must decode to the same pixels.
    EXPECT_EQ(png.str(), EncodeIconPng(picture).value());
    const auto back = DecodeIcon(Ico({{2, 1, 32, png.str()}}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, picture.pixels);
  }
  // Leaving the scope destroys both objects, which must remove both files.
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  EXPECT_FALSE(TPrivateIconFile::Create(picture, dir.Path() / "missing"));
}

TEST(IconFile, BrokenFilesAreRefused) {
  const std::string good = Dib(2, 2, 24, {}, {std::string(8, 0), std::string(8, 0)}, {std::string(4, 0), std::string(4, 0)});
  std::string pastEnd = Ico({{2, 2, 24, good}});
  // Byte 18 is the low byte of the first entry's offset field (the entry starts at 6, the offset
  // at +12). Setting it turns 22 into 127, past the 86-byte file.
  pastEnd[6 + 12] = '\x7F'; // offset far beyond the file
  const std::string cases[] = {
      "",
      std::string("\0\0\2\0\1\0", 6),                 // a cursor, not an icon
      std::string("\0\0\1\0\0\0", 6),                 // no entries
      std::string("\0\0\1\0\5\0", 6),                 // entries past the end
      pastEnd,
      Ico({{2, 2, 24, good.substr(0, 50)}}),          // colour rows cut short
      Ico({{2, 2, 24, Dib(2, 2, 16, {}, {}, {})}}),   // a depth icons do not use
      Ico({{2, 2, 24, Dib(300, 2, 24, {}, {}, {})}}), // too wide
      Ico({{2, 2, 32, "\x89PNG\r\n\x1a\nbroken"}}),
  };
  // Each case must give an empty result; the size is printed to tell failing cases apart.
  for (const std::string& file : cases) EXPECT_FALSE(DecodeIcon(file)) << file.size();
}

} // namespace
} // namespace vel
