#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// Shift-JIS character rules: a lead byte and the byte after it are one
// character (the second byte may be a backslash); every other byte is a
// character by itself.
constexpr bool IsSJISLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

// Byte length of the character starting at `pos` (1 or 2; 1 for a lead byte at the end).
inline size_t SJISCharSize(std::string_view s, size_t pos) {
  return IsSJISLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size() ? 2 : 1;
}

// Shift-JIS (Microsoft code page 932) <-> UTF-8 at the platform boundary.
// Both return nothing when the input holds a sequence that does not convert.
std::optional<std::string> SjisToUtf8(std::string_view sjis);
std::optional<std::string> Utf8ToSjis(std::string_view utf8);

// The Shift-JIS bytes of a text written in UTF-8 in our sources, converted once
// and cached for the life of the process. Throws std::invalid_argument for a text
// that has no Shift-JIS form (a fault in our own sources).
const std::string& Sjis(std::string_view utf8);

} // namespace vel
