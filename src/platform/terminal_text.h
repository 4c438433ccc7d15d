#pragma once
#include <string>
#include <string_view>

namespace vel {

// Text that came from a game (names, addresses, messages, paths it chose) as it
// may be printed on a terminal: every C0 control character (0x00-0x1F, tabs and
// line ends included) and DEL becomes '?', so that a game cannot move the
// cursor, retitle the window or send any other escape sequence. Every line the
// engine prints on standard error with such text in it passes it through here.
std::string TerminalSafe(std::string_view text);

// Shift-JIS text from a game as UTF-8 for a terminal: a character that does
// not convert becomes U+FFFD, then TerminalSafe applies.
std::string TerminalText(std::string_view sjis);

} // namespace vel
