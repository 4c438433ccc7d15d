#include "base/checked_stream.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

namespace vel {

namespace {

static_assert(std::endian::native == std::endian::little, "lanes are read as little-endian words");

// Eight 16-bit lanes: two consecutive 8-byte groups side by side.
using TLanes8 = uint16_t __attribute__((vector_size(16)));

constexpr uint16_t kKeyStep = 0x0307;

TLanes8 LoadLanes(const uint8_t* p) {
  TLanes8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

} // namespace

uint32_t LaneChecksum(const uint8_t* data, size_t size) {
  // Group i (from 1) is xored with i * 0x0307 in every lane and added to the
  // sums. Four groups per round: two vectors of two groups, each with its keys.
  const size_t groups = size / 8;
  const uint16_t k1 = kKeyStep, k2 = 2 * kKeyStep, k3 = 3 * kKeyStep, k4 = 4 * kKeyStep;
  TLanes8 keyA = {k1, k1, k1, k1, k2, k2, k2, k2};
  TLanes8 keyB = {k3, k3, k3, k3, k4, k4, k4, k4};
  const TLanes8 step = {k4, k4, k4, k4, k4, k4, k4, k4};
  TLanes8 sumA = {}, sumB = {};
  size_t g = 0;
  for (; g + 4 <= groups; g += 4) {
    sumA += LoadLanes(data + 8 * g) ^ keyA;
    sumB += LoadLanes(data + 8 * g + 16) ^ keyB;
    keyA += step;
    keyB += step;
  }
  sumA += sumB;
  uint16_t lanes[4];
  for (int i = 0; i < 4; ++i) lanes[i] = static_cast<uint16_t>(sumA[i] + sumA[i + 4]);
  uint16_t key = static_cast<uint16_t>(g * kKeyStep);
  for (; g < groups; ++g) {
    key = static_cast<uint16_t>(key + kKeyStep);
    for (int i = 0; i < 4; ++i) {
      const uint16_t word = static_cast<uint16_t>(data[8 * g + 2 * i] | data[8 * g + 2 * i + 1] << 8);
      lanes[i] = static_cast<uint16_t>(lanes[i] + (word ^ key));
    }
  }
  // Low half of the 64-bit sum xor its high half.
  return (static_cast<uint32_t>(lanes[0] ^ lanes[2])) | (static_cast<uint32_t>(lanes[1] ^ lanes[3]) << 16);
}

namespace {

// One data bit shifted in at the top; the bit shifted out at the bottom feeds
// the reflected polynomial back.
constexpr uint16_t CrcStep(uint16_t r, unsigned bit) {
  const bool feedback = r & 1;
  r = static_cast<uint16_t>((r >> 1) | (bit << 15));
  return feedback ? static_cast<uint16_t>(r ^ 0x8408) : r;
}

// Within one byte the data bits never reach the bottom, so a byte step is the
// register's low byte run through eight steps, the high byte moved down and the
// data byte moved in at the top.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned low = 0; low < 256; ++low) {
    uint16_t r = static_cast<uint16_t>(low);
    for (int i = 0; i < 8; ++i) r = CrcStep(r, 0);
    table[low] = r;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

} // namespace

uint16_t CRC16(const uint8_t* data, size_t size) {
  uint16_t r = 0;
  for (size_t i = 0; i < size; ++i)
    r = static_cast<uint16_t>(kCrcTable[r & 0xFF] ^ (r >> 8) ^ (data[i] << 8));
  return r;
}

std::string CRC16Hex(const uint8_t* data, size_t size) {
  char text[8];
  std::snprintf(text, sizeof text, "%.4X", CRC16(data, size));
  return text;
}

bool WriteCheckedStream(TMemoryStream* data, TStream* dest) {
  if (!data || !dest) return false;
  data->SetPosition(0);
  const size_t size = static_cast<size_t>(data->Size());
  dest->WriteU32(kCheckedStreamMagic);
  dest->WriteU32(LaneChecksum(data->Memory(), size));
  dest->WriteU32(static_cast<uint32_t>(size));
  dest->WriteBuffer(data->Memory(), size);
  data->SetPosition(static_cast<int64_t>(size));
  return true;
}

bool ReadCheckedStreamHead(TStream& source, uint32_t& checksum, uint32_t& size) {
  uint32_t magic = 0;
  if (!source.TryReadU32(magic) || magic != kCheckedStreamMagic) return false;
  if (!source.TryReadU32(checksum) || !source.TryReadU32(size)) return false;
  // The size field is not trusted: a payload longer than the stream is refused
  // before anything is allocated for it.
  return size <= source.Remaining();
}

std::unique_ptr<TMemoryStream> ReadCheckedStream(TStream* source) {
  uint32_t checksum = 0, size = 0;
  if (!source || !ReadCheckedStreamHead(*source, checksum, size)) return nullptr;
  auto payload = std::make_unique<TMemoryStream>();
  payload->SetSize(size);
  if (source->Read(payload->Memory(), size) != size) return nullptr;
  if (LaneChecksum(payload->Memory(), size) != checksum) return nullptr;
  return payload;
}

} // namespace vel
