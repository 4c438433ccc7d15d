/*
 * Holds two keyed byte scramblers. ScrambleText XORs each byte with a mask built from its 1-based
 * position and a value taken from the length and the key. ScrambleBlock XORs 8-byte groups, read
 * little-endian, with a state that steps each group and is fed the previous group's plain bytes.
 * Undoing either needs the same length and key.
 */
#include "base/scramble.h"

#include "base/format_keys.h"

#include <bit>
#include <cstring>

namespace vel {

std::string ScrambleText(std::string_view s, bool, int32_t key) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  // The length enters k, so the same text scrambles differently at different lengths.
  const uint32_t k = (n + (static_cast<uint32_t>(key) ^ kScrambleTextMask)) & 255u;
  std::string out(s);
  // The mask depends only on i and k, never on the data, so applying it twice restores the text.
  for (uint32_t i = 1; i <= n; ++i) {
    const uint32_t mask = ((i ^ k) + i) & 255u;
    out[i - 1] = static_cast<char>(static_cast<uint8_t>(out[i - 1]) ^ mask);
  }
  return out;
}

namespace {

inline uint64_t LoadGroup(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

inline void StoreGroup(uint8_t* p, uint64_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// Adds `step` to both 32-bit lanes of `v` without a carry between them.
inline uint64_t AddLanes(uint64_t v, uint64_t step) {
  constexpr uint64_t kLow = 0x00000000FFFFFFFFull;
  // Example: low lane 0xFFFFFFFF plus 1 wraps to 0 while the high lane 1 plus 1 becomes 2. A carry
  // out of the high lane is shifted away.
  return (((v & kLow) + (step & kLow)) & kLow) | (((v >> 32) + (step >> 32)) << 32);
}

} // namespace

void ScrambleBlock(uint8_t* data, size_t size, bool decode, int32_t key) {
  const size_t groups = size / 8;
  if (groups == 0) return;
  // The size enters the seed, so decoding needs the exact size used to encode.
  const uint32_t seed = (static_cast<uint32_t>(size) + static_cast<uint32_t>(key)) ^ kScrambleSeedMask;
  uint64_t feedback = (static_cast<uint64_t>(seed) << 32) | seed;
  uint64_t state = (static_cast<uint64_t>(kScrambleStart) << 32) | kScrambleStart;
  constexpr uint64_t kStep = (static_cast<uint64_t>(kScrambleStep) << 32) | kScrambleStep;
  for (size_t g = 0; g < groups; ++g) {
    uint8_t* p = data + g * 8;
    state = AddLanes(state, kStep) ^ feedback;
    const uint64_t in = LoadGroup(p);
    const uint64_t out = in ^ state;
    StoreGroup(p, out);
    // Feedback is always the plain group (the input when encoding, the output when decoding), so
    // both directions step identically.
    feedback = decode ? out : in;
  }
}

} // namespace vel
