#pragma once
#include <string>
#include <string_view>

namespace vel {

// Shift-JIS character rules: a lead byte and the byte after it are one
// character; every other byte is a character by itself.
constexpr bool IsSJISLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

// Byte length of the character starting at `pos` (1 or 2; 1 for a lead byte at the end).
inline size_t SJISCharSize(std::string_view s, size_t pos) {
  return IsSJISLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size() ? 2 : 1;
}

// Number of characters; a lead byte at the very end counts as one.
int SJISLength(std::string_view s);
// Characters Start .. Start+Count-1 (the first character is 1).
std::string SJISCopy(std::string_view s, int start, int count);
// Character index (from 1) of the first occurrence of `sub` in `s`, 0 when absent.
// Only occurrences starting on a character boundary count.
int SJISPos(std::string_view sub, std::string_view s);

// The one lower-casing of names in the engine: ASCII A-Z only, never the second
// byte of a two-byte character.
std::string SJISLowerCase(std::string_view s);
// Equality of two names without regard to case, by SJISLowerCase.
bool SJISSameText(std::string_view a, std::string_view b);

} // namespace vel
