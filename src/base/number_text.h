#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vel {

// Integers as settings and layout files write them: leading blanks, an optional
// sign, then decimal digits or "$"-prefixed (also "0x"-prefixed) hexadecimal, and
// nothing after. Hexadecimal takes the full unsigned width ("$FFFFFFFF" is -1).
// Nothing for any other text or a value out of range.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);

inline int32_t StrToIntDef(std::string_view text, int32_t defaultValue) {
  return ParseInt32(text).value_or(defaultValue);
}
inline int64_t StrToInt64Def(std::string_view text, int64_t defaultValue) {
  return ParseInt64(text).value_or(defaultValue);
}

} // namespace vel
