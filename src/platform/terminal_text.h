#pragma once
#include <string>
#include <string_view>

namespace vel {

// Text that came from a game (names, addresses, messages, paths it chose) as it
// may be printed on a terminal: every C0 control character (0x00-0x1F, tabs and
// line ends included), DEL and every C1 control (U+0080-U+009F in UTF-8, or a
// byte 0x80-0x9F that is no part of a UTF-8 character) becomes '?', so that a
// game cannot move the cursor, retitle the window or send any other escape
// sequence. Every line the engine prints on standard error with such text in
// it passes it through here.
std::string TerminalSafe(std::string_view text);

// Shift-JIS text from a game as UTF-8 for a terminal: a character that does
// not convert becomes U+FFFD, then TerminalSafe applies.
std::string TerminalText(std::string_view sjis);

} // namespace vel
