#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// Shift-JIS (Microsoft code page 932) <-> UTF-8 at the platform boundary.
// Both return nothing when the input holds a sequence that does not convert.
std::optional<std::string> SjisToUtf8(std::string_view sjis);
std::optional<std::string> Utf8ToSjis(std::string_view utf8);

// The Shift-JIS bytes of a text written in UTF-8 in our sources, converted once
// and cached for the life of the process. Throws std::invalid_argument for a text
// that has no Shift-JIS form (a fault in our own sources).
const std::string& Sjis(std::string_view utf8);

} // namespace vel
