#pragma once
// A decoder checks each Ogg page's checksum before anything reads it, so a
// mutated page is dropped whole and the Vorbis headers and packets inside it
// are never reached. The Ogg targets therefore seal every whole page of their
// input again before decoding it.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vel::fuzz {

// The Ogg page checksum: CRC-32, polynomial 0x04C11DB7, not reflected, from 0.
inline uint32_t OggPageChecksum(const uint8_t* bytes, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      entries[i] = r;
    }
    return entries;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
  return crc;
}

// A copy of the input in which every whole page (from "OggS" to the end of the
// body its segment table gives) carries its right checksum; other bytes stay.
inline std::vector<uint8_t> WithSealedOggPages(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(data, data + size);
  constexpr size_t kHeader = 27;
  size_t at = 0;
  while (at + kHeader <= out.size()) {
    if (std::memcmp(&out[at], "OggS", 4) != 0) {
      ++at;
      continue;
    }
    const size_t segments = out[at + 26];
    if (at + kHeader + segments > out.size()) break;
    size_t length = kHeader + segments;
    for (size_t i = 0; i < segments; ++i) length += out[at + kHeader + i];
    if (at + length > out.size()) break;
    std::memset(&out[at + 22], 0, 4);
    const uint32_t crc = OggPageChecksum(&out[at], length);
    for (int i = 0; i < 4; ++i) out[at + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    at += length;
  }
  return out;
}

} // namespace vel::fuzz
