/*
 * Checks the scrambling helpers. ScrambleText maps a string to one of equal length, and the block
 * functions change a buffer in place, 8 bytes to a group. Fixed vectors pin the stored form for
 * the format keys. Round trips show that decoding needs the same key and size as encoding.
 */
#include "base/format_keys.h"
#include "base/scramble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

// Turns each pair of hex digits into a byte, so "0a0b" gives {10, 11}. A trailing odd digit is
// dropped, and a pair that is not hex makes std::stoi throw.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Byte i is i * 37 + 11 kept to 8 bits: byte 0 is 11, byte 1 is 48 and byte 7 is 270 - 256 = 14,
// so neighbouring bytes always differ.
std::vector<uint8_t> Sample(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  return bytes;
}

// Every stored pack, index and save depends on the fixed constants: these
// vectors, worked out independently from the algorithm, must never change.
TEST(Scramble, FixedConstantsGiveTheStoredForm) {
  const std::string text = "system\\etc\\config.txt";
  const std::string scrambled = ScrambleText(text, false, kPackDirectoryKey);
  EXPECT_EQ(std::vector<uint8_t>(scrambled.begin(), scrambled.end()), FromHex("606a606f7e76474657407f4844454d7a743d67636f"));

  std::vector<uint8_t> block = Sample(21);
  ScrambleBlockEncode(block.data(), block.size(), kPackEntryKey);
  EXPECT_EQ(block, FromHex("14dd13c18029afb59cf386aefcb3564e5b80a5caef"));
  block = Sample(21);
  // Decode runs on a fresh plain sample, not on the encoded one, so this vector pins the decode
  // direction by itself.
  ScrambleBlockDecode(block.data(), block.size(), kPackEntryKey);
  EXPECT_EQ(block, FromHex("14dd13c18029afb5831ec015e35e10f55b80a5caef"));
}

TEST(ScrambleText, IsItsOwnInverseAndDependsOnTheLength) {
  const std::string text = "abc\x82\xa0xyz";
  // Each direction is undone by the other with the same key, and the result keeps the input's
  // size.
  for (bool decode : {false, true}) {
    const std::string once = ScrambleText(text, decode, 77);
    EXPECT_EQ(once.size(), text.size());
    EXPECT_NE(once, text);
    EXPECT_EQ(ScrambleText(once, !decode, 77), text);
  }
  // The first three bytes of "abc" and "abcd" scramble differently, so each byte's result depends
  // on the whole length, not only on its position.
  EXPECT_NE(ScrambleText("abc", false, 77), ScrambleText("abcd", false, 77).substr(0, 3));
  EXPECT_NE(ScrambleText("abc", false, 77), ScrambleText("abc", false, 78));
  EXPECT_EQ(ScrambleText("", false, 77), "");
}

TEST(ScrambleBlock, TouchesOnlyWholeGroups) {
  // Buffers shorter than one group of 8, the empty one included, come back unchanged.
  for (size_t size : {0u, 1u, 7u}) {
    std::vector<uint8_t> block = Sample(size);
    ScrambleBlockEncode(block.data(), block.size(), 1);
    EXPECT_EQ(block, Sample(size)) << size;
  }
  // With 13 bytes, each byte of the first group of 8 changes; the 5 trailing bytes make no whole
  // group and stay plain.
  std::vector<uint8_t> block = Sample(13);
  ScrambleBlockEncode(block.data(), block.size(), 1);
  const std::vector<uint8_t> plain = Sample(13);
  for (size_t i = 0; i < 8; ++i) EXPECT_NE(block[i], plain[i]) << i;
  EXPECT_TRUE(std::equal(block.begin() + 8, block.end(), plain.begin() + 8));
}

TEST(ScrambleBlock, DecodingNeedsTheSameSizeAndKey) {
  const std::vector<uint8_t> plain = Sample(64);
  std::vector<uint8_t> block = plain;
  ScrambleBlockEncode(block.data(), block.size(), 9);
  ScrambleBlockDecode(block.data(), block.size(), 9);
  EXPECT_EQ(block, plain);

  // Cut to 48 bytes, the seed differs and the very first group already garbles.
  std::vector<uint8_t> cut = plain;
  ScrambleBlockEncode(cut.data(), cut.size(), 9);
  ScrambleBlockDecode(cut.data(), 48, 9);
  EXPECT_FALSE(std::equal(cut.begin(), cut.begin() + 8, plain.begin()));

  // Keys that differ by one already garble the first group.
  std::vector<uint8_t> otherKey = plain;
  ScrambleBlockEncode(otherKey.data(), otherKey.size(), 9);
  ScrambleBlockDecode(otherKey.data(), otherKey.size(), 10);
  EXPECT_FALSE(std::equal(otherKey.begin(), otherKey.begin() + 8, plain.begin()));
}

} // namespace
} // namespace vel
