#include "shell/program_error_report.h"

#include "platform/sjis.h"
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// The log's first line and the first position line after it; later errors and
// positions stay in the log.
TEST(ProgramErrorReport, TheFirstLineAndThePositionLoggedAfterIt) {
  struct Case {
    std::vector<std::string> log;
    std::string report;
  };
  const Case cases[] = {
      {{}, ""},
      {{Sjis("[ERROR]:ルール画像のロードに失敗：a.png")}, "vel: [ERROR]:ルール画像のロードに失敗：a.png\n"},
      {{Sjis("[ERROR]:未定義の命令：\\x"), Sjis("[ERROR]:ScriptLoad:b.s"), Sjis("[位置]:a.s @@top(3行,1桁)"),
        Sjis("[位置]:a.s @@top(4行,1桁)")},
       "vel: [ERROR]:未定義の命令：\\x\nvel: [位置]:a.s @@top(3行,1桁)\n"},
      // A game's text never reaches the terminal as a control sequence.
      {{"[ERROR]:\x1B]0;owned\x07\x1B[2J\r\nx", Sjis("[位置]:\x1B[1Aa.s")},
       "vel: [ERROR]:?]0;owned??[2J??x\nvel: [位置]:?[1Aa.s\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptErrorReport(c.log), c.report);
}

// A terminal gets UTF-8 even for bytes that are no Shift-JIS: each character
// that does not convert becomes U+FFFD, and the rest is kept.
TEST(ProgramErrorReport, BytesThatAreNoShiftJisStillPrint) {
  const std::pair<std::string, std::string> cases[] = {
      {Sjis("スクリプト"), "スクリプト"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {Sjis("行") + "\x80" + Sjis("桁"), "行\xEF\xBF\xBD桁"},
      {"end\x81", "end\xEF\xBF\xBD"},
  };
  for (const auto& [sjis, utf8] : cases) EXPECT_EQ(TerminalText(sjis), utf8);
}

} // namespace
} // namespace vel
