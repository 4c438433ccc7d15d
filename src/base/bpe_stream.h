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
std::unique_ptr<TMemoryStream> BpeCompressStream(std::unique_ptr<TMemoryStream> input, bool decompress);

} // namespace vel
