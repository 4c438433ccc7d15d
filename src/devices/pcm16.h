#pragma once
#include <cstdint>

namespace vel {

// 16-bit little-endian PCM samples at any byte offset.
inline int16_t ReadPcm16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }
inline void WritePcm16(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
}

} // namespace vel
