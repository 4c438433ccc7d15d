#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// Hex text with the LOW nibble first: "abc" <-> "162636".
std::string HexEncode(std::string_view s);
std::string HexDecode(std::string_view s);
inline std::string HexText(std::string_view s, bool decode) { return decode ? HexDecode(s) : HexEncode(s); }

// The first up to four bytes, each masked to 7 bits, packed little-endian.
int32_t StrToTag(std::string_view s);
// "TRUE"/"FALSE" in any case; anything else gives `defaultValue`.
bool StrToBool(std::string_view s, bool defaultValue);
// The name hash of every name table: sum of byte[i] * (i and 255), i from 1.
uint32_t StringHash(std::string_view s);

} // namespace vel
