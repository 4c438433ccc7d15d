#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vel {

// 16-bit little-endian PCM samples at any byte offset.
inline int16_t ReadPcm16(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

// The nearest integer, halves to the even neighbour (the default rounding
// mode, which the engine never changes).
inline int32_t RoundHalfEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

inline void WritePcm16(uint8_t* p, int32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    const auto s = static_cast<int16_t>(v);
    std::memcpy(p, &s, 2);
    return;
  }
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
}

} // namespace vel
