#pragma once
#include <string>
#include <string_view>

namespace vel {

// Half-width <-> full-width conversion of Latin letters, digits, symbols and
// katakana (voiced marks joined and split). Characters without a partner become
// a full-width, respectively half-width, blank.
std::string HalfToFullWidth(std::string_view s);
std::string FullToHalfWidth(std::string_view s);

// Line-breaking sets of the message layout: may `ch` (one character) begin or end a line?
bool IsLineStartForbidden(std::string_view ch);
bool IsLineEndForbidden(std::string_view ch);

} // namespace vel
