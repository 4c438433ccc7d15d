#pragma once
#include "base/stream.h"

#include <memory>

namespace vel {

// The byte-pair compressed stream. Each routine takes ownership of its
// in-memory input (read from offset 0 to its size) and returns a new memory
// stream at position 0, or nothing when the input is not valid compressed data.
std::unique_ptr<TMemoryStream> BpeCompress(std::unique_ptr<TMemoryStream> input);
std::unique_ptr<TMemoryStream> BpeDecompress(std::unique_ptr<TMemoryStream> input);
std::unique_ptr<TMemoryStream> BpeCompressStream(std::unique_ptr<TMemoryStream> input, bool decompress);

} // namespace vel
