/*
 * Tests a stream framing that writes a 12-byte header (magic, a lane checksum and the payload
 * length) before the payload, and reads the payload back only when the header and checksum agree.
 * Plain reference versions of the lane checksum and of a 16-bit cyclic check are compared against
 * the library on random inputs. The fixture writes one 19-byte payload, and each test reads back
 * that file, either as written or altered.
 */
#include "base/checked_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

namespace vel {
namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t* Data(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

// The checksum group by group, one lane at a time.
uint32_t LaneChecksumByGroups(const Bytes& data) {
  // Each 8-byte group adds four little-endian 16-bit words, one per lane. Each word is XORed with
  // a key that grows by 0x0307 per group. A tail shorter than 8 bytes is never read.
  uint16_t key = 0, sums[4] = {};
  for (size_t g = 0; g + 8 <= data.size(); g += 8) {
    key = static_cast<uint16_t>(key + 0x0307);
    for (int i = 0; i < 4; ++i)
      sums[i] = static_cast<uint16_t>(sums[i] + ((data[g + 2 * i] | data[g + 2 * i + 1] << 8) ^ key));
  }
  uint64_t sum = 0;
  for (int i = 0; i < 4; ++i) sum |= static_cast<uint64_t>(sums[i]) << (16 * i);
  // Lanes are packed lowest first into 64 bits, and the two halves are XORed down to 32 bits.
  return static_cast<uint32_t>(sum) ^ static_cast<uint32_t>(sum >> 32);
}

// The cyclic check bit by bit.
uint16_t CRC16ByBits(const Bytes& data) {
  uint16_t r = 0;
  for (uint8_t byte : data)
    for (int bit = 0; bit < 8; ++bit) {
      const bool feedback = r & 1;
      // Each byte enters least significant bit first at the top of the register; with no initial
      // or final XOR, empty input gives zero.
      r = static_cast<uint16_t>((r >> 1) | (((byte >> bit) & 1) << 15));
      if (feedback) r ^= 0x8408;
    }
  return r;
}

TEST(LaneChecksum, MatchesTheDefinitionAndIgnoresTheTail) {
  // For "abcdefgh" the key is 0x0307 and the lanes are 0x6166, 0x6764, 0x6562 and 0x6B60; the
  // halves 0x6B606562 and 0x67646166 XOR to 0x0C040404.
  EXPECT_EQ(LaneChecksum(Data("abcdefgh"), 8), 0x0C040404u);
  EXPECT_EQ(LaneChecksum(Data("abcdefghXYZ"), 11), 0x0C040404u);
  EXPECT_EQ(LaneChecksum(Data("abcdefg"), 7), 0u);
  EXPECT_EQ(LaneChecksum(nullptr, 0), 0u);
  for (size_t size : {8u, 16u, 24u, 31u, 32u, 40u, 57u, 1000u, 65536u + 13u, 200001u}) {
    const Bytes data = RandomBytes(size, static_cast<uint32_t>(size));
    EXPECT_EQ(LaneChecksum(data.data(), size), LaneChecksumByGroups(data)) << size;
  }
}

TEST(CRC16, MatchesTheBitwiseDefinition) {
  EXPECT_EQ(CRC16Hex(Data("abc"), 3), "11ED");
  EXPECT_EQ(CRC16Hex(Data(""), 0), "0000");
  for (size_t size : {1u, 2u, 17u, 4096u}) {
    const Bytes data = RandomBytes(size, static_cast<uint32_t>(size) + 5);
    EXPECT_EQ(CRC16(data.data(), size), CRC16ByBits(data)) << size;
  }
}

class CheckedStream : public ::testing::Test {
protected:
  // "0123456789abcdefXYZ": two covered groups and three trailing bytes.
  void SetUp() override {
    TMemoryStream payload(Data("0123456789abcdefXYZ"), 19);
    // The writer takes the whole payload from its start whatever the position, and leaves the
    // payload's position at its end.
    payload.SetPosition(5);
    ASSERT_TRUE(WriteCheckedStream(&payload, &file_));
    EXPECT_EQ(payload.Position(), 19);
  }

  std::unique_ptr<TMemoryStream> ReadFlipped(size_t offset) {
    Bytes bytes = file_.Bytes();
    bytes[offset] ^= 0x20;
    TMemoryStream changed(bytes);
    return ReadCheckedStream(&changed);
  }

  TMemoryStream file_;
};

TEST_F(CheckedStream, WritesHeaderAndReadsPayloadBack) {
  const Bytes& bytes = file_.Bytes();
  ASSERT_EQ(bytes.size(), 12u + 19u);
  const Bytes header(bytes.begin(), bytes.begin() + 12);
  const uint32_t sum = LaneChecksum(Data("0123456789abcdef"), 16);
  EXPECT_EQ(header, (Bytes{0x4E, 0x4D, 0x32, 0xFD, static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8),
                           static_cast<uint8_t>(sum >> 16), static_cast<uint8_t>(sum >> 24), 19, 0, 0, 0}));

  // Bytes after the payload are left unread: the reader stops at 31 and returns a payload
  // positioned at 0.
  file_.WriteBuffer("more", 4);
  file_.SetPosition(0);
  auto payload = ReadCheckedStream(&file_);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->Position(), 0);
  EXPECT_EQ(payload->Bytes(), Bytes(bytes.begin() + 12, bytes.begin() + 31));
  EXPECT_EQ(file_.Position(), 31);
}

TEST_F(CheckedStream, RefusesChangedPayloadButNotAChangedTail) {
  // Offsets 15 and 27 lie in the two covered groups and offset 4 in the stored checksum; offset 29
  // is payload byte 17, the 'Y' of the uncovered tail, which reads back as 'y'.
  EXPECT_FALSE(ReadFlipped(12 + 3));
  EXPECT_FALSE(ReadFlipped(12 + 15));
  EXPECT_FALSE(ReadFlipped(4));
  auto tail = ReadFlipped(12 + 17);
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->Bytes()[17], 'y');
}

TEST_F(CheckedStream, RefusesWrongMagicShortStreamsAndOversizedLengths) {
  Bytes bytes = file_.Bytes();
  bytes[0] ^= 1;
  TMemoryStream wrongMagic(bytes);
  EXPECT_FALSE(ReadCheckedStream(&wrongMagic));
  EXPECT_EQ(wrongMagic.Position(), 4);

  // Even 20, one more than the 19 bytes present, is refused.
  for (uint32_t size : {20u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    Bytes oversized = file_.Bytes();
    for (int i = 0; i < 4; ++i) oversized[8 + i] = static_cast<uint8_t>(size >> (8 * i));
    TMemoryStream s(oversized);
    EXPECT_FALSE(ReadCheckedStream(&s)) << size;
  }

  TMemoryStream headerOnly(Bytes(file_.Bytes().begin(), file_.Bytes().begin() + 10));
  EXPECT_FALSE(ReadCheckedStream(&headerOnly));
  EXPECT_FALSE(ReadCheckedStream(nullptr));
  TMemoryStream data;
  EXPECT_FALSE(WriteCheckedStream(&data, nullptr));
  EXPECT_FALSE(WriteCheckedStream(nullptr, &file_));
}

} // namespace
} // namespace vel
