#include "platform/terminal_text.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Every C0 control character, DEL and C1 control, as a UTF-8 character or a
// byte on its own, becomes '?'; everything else, bytes of other characters
// included, is kept.
TEST(TerminalText, ControlCharactersNeverReachTheTerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain https://example.org/a?b=1", "plain https://example.org/a?b=1"},
      {"\x1B]0;title\x07", "?]0;title?"},
      {"\x1B[2J\x1B[H", "?[2J?[H"},
      {"tab\tline\r\nend", "tab?line??end"},
      {std::string("nul\0del\x7F", 8), "nul?del?"},
      {"\x01\x1F", "??"},
      {"\xE3\x81\x82 \xC2\xA0", "\xE3\x81\x82 \xC2\xA0"},
      // CSI, OSC and ST as characters, and the ends of the C1 range.
      {"\xC2\x9B" "2J\xC2\x9D" "0;title\xC2\x9C", "?2J?0;title?"},
      {"\xC2\x80\xC2\x9F", "??"},
      // C1 bytes on their own; overlong forms are bytes on their own too.
      {"\x9B" "2J\x85\x80", "?2J??"},
      {"\xE0\x82\x9B \xC1\x9B", "\xE0?? \xC1?"},
      // 0x9B inside characters, and other stray bytes, are kept.
      {"\xC3\x9B \xE3\x82\x9B \xF0\x9F\x98\x80", "\xC3\x9B \xE3\x82\x9B \xF0\x9F\x98\x80"},
      {"\xC2" "A \xFF\xA0", "\xC2" "A \xFF\xA0"},
  };
  for (const auto& [text, safe] : cases) EXPECT_EQ(TerminalSafe(text), safe) << text;
  // Shift-JIS in, UTF-8 out, controls replaced after the conversion.
  EXPECT_EQ(TerminalText("\x82\xA0\x1B[31m\xFF"), "あ?[31m\xEF\xBF\xBD");
}

} // namespace
} // namespace vel
