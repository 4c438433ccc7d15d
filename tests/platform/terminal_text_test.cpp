#include "platform/terminal_text.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Every C0 control character and DEL becomes '?'; everything else, bytes of
// other characters included, is kept.
TEST(TerminalText, ControlCharactersNeverReachTheTerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain https://example.org/a?b=1", "plain https://example.org/a?b=1"},
      {"\x1B]0;title\x07", "?]0;title?"},
      {"\x1B[2J\x1B[H", "?[2J?[H"},
      {"tab\tline\r\nend", "tab?line??end"},
      {std::string("nul\0del\x7F", 8), "nul?del?"},
      {"\x01\x1F", "??"},
      {"\xE3\x81\x82 \xC2\xA0", "\xE3\x81\x82 \xC2\xA0"},
  };
  for (const auto& [text, safe] : cases) EXPECT_EQ(TerminalSafe(text), safe) << text;
  // Shift-JIS in, UTF-8 out, controls replaced after the conversion.
  EXPECT_EQ(TerminalText("\x82\xA0\x1B[31m\xFF"), "あ?[31m\xEF\xBF\xBD");
}

} // namespace
} // namespace vel
