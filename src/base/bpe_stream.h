#pragma once
#include "base/stream.h"

#include <cstdint>
#include <memory>

namespace vel {

// First word of a compressed stream (bytes 31 50 43 FF). A stream that starts
// with any other word is the older form, whose first word is the expanded size.
constexpr uint32_t kBpeMagic = 0xFF435031;
// Largest expanded size the expander accepts.
constexpr uint32_t kBpeMaxExpandedSize = 0x4000000;

// The byte-pair compressed stream. Each routine takes ownership of its
// in-memory input (read from offset 0 to its size) and returns a new memory
// stream at position 0, or nothing when the input is absent or, for the
// expander, not valid compressed data.
std::unique_ptr<TMemoryStream> BpeCompress(std::unique_ptr<TMemoryStream> input);
std::unique_ptr<TMemoryStream> BpeDecompress(std::unique_ptr<TMemoryStream> input);
// The expanded size a compressed stream declares in its header; 0 when the
// header is cut short.
uint32_t BpeDeclaredSize(const TMemoryStream& input);
// Expands bare blocks (pair table, 32-bit little-endian packed length, packed
// bytes) from [data, data + size) into exactly `expandedSize` bytes, the rest
// zero when the blocks make fewer; nothing when the blocks are not valid, would
// make more or the size is beyond kBpeMaxExpandedSize.
std::unique_ptr<TMemoryStream> BpeExpandBlocks(const uint8_t* data, size_t size, uint32_t expandedSize);
std::unique_ptr<TMemoryStream> BpeCompressStream(std::unique_ptr<TMemoryStream> input, bool decompress);

} // namespace vel
