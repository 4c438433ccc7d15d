#pragma once
// Fields of stored layouts, little-endian whatever the machine: loaded from and
// stored into byte buffers whose bounds the caller has checked.
#include <cstddef>
#include <cstdint>

namespace vel {

template <typename T>
T LoadLE(const uint8_t* bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return static_cast<T>(value);
}

template <typename T>
void StoreLE(uint8_t* bytes, T value) {
  const auto bits = static_cast<uint64_t>(value);
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

} // namespace vel
