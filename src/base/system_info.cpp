#include "base/system_info.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace vel {

namespace {

std::unique_ptr<TDllSystemInfo> instance;

constexpr uint32_t IdMixKey = 0x6A09E667;

// Scrambles one word of an identifier. A plain 32-bit rotation keeps the mix a
// one-to-one map, so no two GUIDs share an identifier by the mixing alone.
uint32_t MixIdWord(uint32_t x) {
  for (int round = 0; round < 31; ++round) {
    x ^= IdMixKey;
    x = (x >> 5) | (x << 27);
  }
  return x;
}

// A version-4 GUID in its memory order: Data1 (little-endian 32-bit), Data2 and
// Data3 (16-bit), then 8 bytes.
std::array<uint8_t, 16> NewGuid() {
  static std::random_device source;
  std::array<uint8_t, 16> g{};
  for (size_t i = 0; i < g.size(); i += 4) {
    const uint32_t word = source();
    for (size_t b = 0; b < 4; ++b) g[i + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  g[7] = static_cast<uint8_t>((g[7] & 0x0F) | 0x40); // Data3's version nibble
  g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80); // variant bits
  return g;
}

} // namespace

std::string TDllSystemInfo::GetValue(std::string_view key) const {
  if (!get_) return {};
  const std::string keyText(key);
  std::array<char, SystemInfoBufferSize> buffer{};
  if (get_(keyText.c_str(), buffer.data()) == 0) return {};
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

bool TDllSystemInfo::BindEntries() {
  GetProc("Get", get_);
  return true;
}

bool LoadSystemInfoDLL(std::string_view path) {
  instance.reset();
  instance = std::make_unique<TDllSystemInfo>();
  return instance->LoadDLL(path);
}

void FreeSystemInfoDLL() { instance.reset(); }

TDllSystemInfo* SystemInfoDLL() { return instance.get(); }

std::string CreateUniqueId() {
  const auto g = NewGuid();
  const uint32_t data1 = g[0] | g[1] << 8 | g[2] << 16 | static_cast<uint32_t>(g[3]) << 24;
  const uint32_t data2 = g[4] | g[5] << 8;
  const uint32_t data3 = g[6] | g[7] << 8;
  const uint32_t words[4] = {
      static_cast<uint32_t>(g[8]) << 24 | g[11] << 16 | g[15] << 8 | g[14],
      static_cast<uint32_t>(g[9]) << 24 | g[12] << 16 | g[10] << 8 | g[13],
      data3 << 16 | data2,
      data1,
  };
  std::string id;
  for (uint32_t word : words) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", MixIdWord(word));
    id += digits;
  }
  return id;
}

} // namespace vel
