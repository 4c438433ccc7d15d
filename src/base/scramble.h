#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// Keyed scrambling of short texts: a length-dependent byte mask, its own
// inverse, so `decode` makes no difference. The result has the length of `s`.
std::string ScrambleText(std::string_view s, bool decode, int32_t key);

// Keyed scrambling of `size` bytes in place: a plain-text-feedback keystream over
// whole 8-byte groups (the size mod 8 trailing bytes stay as they are). Decoding
// with the same size and key restores the data exactly.
void ScrambleBlock(uint8_t* data, size_t size, bool decode, int32_t key);
inline void ScrambleBlockEncode(uint8_t* data, size_t size, int32_t key) { ScrambleBlock(data, size, false, key); }
inline void ScrambleBlockDecode(uint8_t* data, size_t size, int32_t key) { ScrambleBlock(data, size, true, key); }

} // namespace vel
