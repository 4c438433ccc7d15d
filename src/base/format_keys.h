#pragma once
#include <cstdint>

namespace vel {

// The fixed constants of the two scramblers and the key parameter of every
// stored format that uses them. Every pack, hash index and scrambled text the
// engine and its tools ever write depends on these values: they are fixed
// forever and must never change.

// ScrambleBlock: the seed mask, the start value of both state lanes, and the
// step added to each lane per 8-byte group (odd, so a lane runs through all
// 2^32 values before repeating).
constexpr uint32_t kScrambleSeedMask = 0x9E3779B9;
constexpr uint32_t kScrambleStart = 0x6A09E667;
constexpr uint32_t kScrambleStep = 0xBB67AE85;
// ScrambleText: the 8-bit constant mixed into the key.
constexpr uint8_t kScrambleTextMask = 0xA5;

// Key parameters of the formats.
constexpr int32_t kHashIndexKey = 27;     // packed block of a ".hash" index
constexpr int32_t kPackDirectoryKey = 91; // entry paths in a pack directory
constexpr int32_t kPackEntryKey = 53;     // stored bytes of a pack entry
constexpr int32_t kTextCommandKey = 77;   // the script's text-scrambling command

} // namespace vel
