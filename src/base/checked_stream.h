#pragma once
#include "base/stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vel {

// First word of a checksummed stream; checksum and payload size follow.
constexpr uint32_t kCheckedStreamMagic = 0xFD324D4E;

// 64-bit lane checksum over the whole 8-byte groups of the data (0 for none).
uint32_t LaneChecksum(const uint8_t* data, size_t size);
// 16-bit cyclic check (reflected, polynomial 0x8408, start 0) and its four-digit form.
uint16_t CRC16(const uint8_t* data, size_t size);
std::string CRC16Hex(const uint8_t* data, size_t size);

// Writes magic, checksum, size and all of `data` to `dest`; false for an absent stream.
bool WriteCheckedStream(TMemoryStream* data, TStream* dest);
// Reads the magic, checksum and payload size that open a checksummed stream;
// false when the magic is wrong or the stream holds fewer bytes than announced.
bool ReadCheckedStreamHead(TStream& source, uint32_t& checksum, uint32_t& size);
// Reads a checksummed payload into a new stream at position 0; nothing when the
// magic or checksum is wrong or the stream holds fewer bytes than announced.
std::unique_ptr<TMemoryStream> ReadCheckedStream(TStream* source);

} // namespace vel
