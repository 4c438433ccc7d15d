#pragma once
#include "platform/sjis.h"

#include <string>
#include <string_view>

namespace vel {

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
