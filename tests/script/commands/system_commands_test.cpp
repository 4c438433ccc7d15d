/*
 * Runs the system object's commands against a headless host, one line at a time, and checks what
 * each leaves in the script's request, state record, save texts, input mode and error log. Most
 * commands also have a query form, "\?word", which writes back to ResultInt or ResultStr; the
 * tests read those slots through Value. SetUp must start the script before it selects the "sys"
 * scope, because every later Run executes against that running script. Run clears the global
 * ErrorRaised after each line, so every command starts with the flag cleared.
 */
#include "base/error_log.h"
#include "base/system_data.h"
#include "platform/sjis.h"
#include "script/commands/install_commands.h"
#include "support/headless_host.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::THeadlessHost;
using Strings = std::vector<std::string>;

// The system object in scope of a script that waits at its first line.
class SystemCommands : public testing::Test {
protected:
  void SetUp() override {
    TScriptCommandSet commands;
    InstallStandardCommands(commands);
    // The only script is "test.s": the label @@top followed by \clk. The script therefore waits at
    // its first line, and the commands come only from ExecuteCommand, never from the file.
    host_ = std::make_unique<THeadlessHost>(std::map<std::string, std::string>{{"test.s", "@@top\n\\clk\n"}},
                                            std::move(commands));
    // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs against
    // a host that never started.
    ASSERT_TRUE(host_->Start("test.s", "@@top"));
    Run("\\scp,sys");
  }

  TVelScript& Script() { return host_->Script(); }
  void Run(const std::string& line) {
    // Sjis turns the UTF-8 test text into the script's byte encoding before the command parser
    // sees it.
    Script().ExecuteCommand(Sjis(line));
    ErrorRaised = false;
  }
  std::string Value(const std::string& expression) { return host_->Value(Sjis(expression)); }

  std::unique_ptr<THeadlessHost> host_;
};

// Every word gets the same argument "@@after". withLabel says whether the resulting request keeps
// that label or leaves RequestLabel empty.
TEST_F(SystemCommands, RequestsCarryTheirLabelWhereTheyHaveOne) {
  struct Case {
    std::string word;
    ScriptRequest request;
    bool withLabel;
  };
  const Case cases[] = {
      {"e", ScriptRequest::Quit, false},         {"ee", ScriptRequest::Exit, true},
      {"m", ScriptRequest::Menu, true},          {"h", ScriptRequest::Backlog, true},
      {"rr", ScriptRequest::Reset, true},        {"r", ScriptRequest::ResetNow, false},
      {"s", ScriptRequest::SaveScreen, true},    {"l", ScriptRequest::LoadScreen, true},
      {"c", ScriptRequest::Config, true},        {"qs", ScriptRequest::QuickSave, true},
      {"ql", ScriptRequest::QuickLoad, true},    {"rsr", ScriptRequest::SceneReturn, true},
      {"fm", ScriptRequest::Minimize, false},
  };
  for (const Case& c : cases) {
    // The request is reset before each case, so a request left by the previous word cannot satisfy
    // this case's check.
    Script().SetSystemRequest(ScriptRequest::None);
    Run("\\" + c.word + ",@@after");
    EXPECT_EQ(Script().SystemRequest(), c.request) << c.word;
    EXPECT_EQ(Script().RequestLabel(), c.withLabel ? "@@after" : "") << c.word;
  }
}

TEST_F(SystemCommands, MasksModesAndBudgetWithTheirDefaults) {
  const TScriptStateRecord& state = Script().State();
  struct Case {
    std::string line;
    // The field is a reference into the live state record, not a copy, so reading it after Run
    // sees what the command just stored.
    const int32_t& field;
    int32_t value;
  };
  const Case cases[] = {
      {"\\lk,5", state.LockWord, 5},
      {"\\lk", state.LockWord, 0x0FFFFFFF},
      {"\\in,3", state.InputMask, 3},
      {"\\in", state.InputMask, 0xFFFFFF},
      {"\\out,4", state.DrawPassMask, 4},
      {"\\out", state.DrawPassMask, 0xFFFFFF},
      {"\\lkc,6", state.CustomLockMask, 6},
      {"\\ckc,9", state.CustomCheckMask, 9},
      {"\\run,100", state.LineBudget, 100},
      {"\\run,0", state.LineBudget, 2048},
      {"\\run,-5", state.LineBudget, 2048},
      {"\\ap,1500", TVelScript::AutoAdvanceTimer(), 1500},
  };
  for (const Case& c : cases) {
    Run(c.line);
    EXPECT_EQ(c.field, c.value) << c.line;
    // The query form answers the same.
    const std::string word = c.line.substr(1, c.line.find(',') - 1);  // the whole word without a comma
    Run("\\?" + word);
    EXPECT_EQ(Value("ResultInt[0]"), std::to_string(c.value)) << c.line;
  }

  // Both 3 and 5 put the script into Skip mode, and after both the query answers 3. Setting
  // SkipInProgress to 1 first shows that "\p,0" clears it as well as returning the mode to Normal.
  Run("\\p,3");
  EXPECT_EQ(Script().InputMode(), ScriptInputMode::Skip);
  Run("\\p,5");
  EXPECT_EQ(Script().InputMode(), ScriptInputMode::Skip);
  Run("\\?p");
  EXPECT_EQ(Value("ResultInt[0]"), "3");
  SystemConfig.SkipInProgress = 1;
  Run("\\p,0");
  EXPECT_EQ(Script().InputMode(), ScriptInputMode::Normal);
  EXPECT_EQ(SystemConfig.SkipInProgress, 0);
  Run("\\skp");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
}

TEST_F(SystemCommands, SaveTextsLoseTheirTagsAndAreCutTo63Bytes) {
  // 61 one-byte characters, then "あ" (bytes 62 and 63), then "い" (64 and 65).
  const std::string longText = std::string(61, 'x') + "あい";
  // Bracketed tags such as "[rb,…]" and "[n]" are removed, an empty argument stays empty, and a
  // stray "]" in "a]b" is dropped. The long text keeps 61 + 2 = 63 bytes, because "い" would end at
  // byte 65.
  Run("\\n,\"[rb,漢字,かんじ]の章[n]\",\"" + longText + "\",\"\",\"a]b\"");
  const auto& texts = Script().State().SaveTexts;
  EXPECT_EQ(texts[0], Sjis("の章"));
  EXPECT_EQ(texts[1], Sjis(std::string(61, 'x') + "あ"));
  EXPECT_EQ(texts[2], "");
  EXPECT_EQ(texts[3], "ab");
  Run("\\?n");
  EXPECT_EQ(Value("ResultStr[0] + ResultStr[3]"), Sjis("の章ab"));

  // "ー" is 0x81 0x5B: its second byte is no bracket; a text of 32 of them is cut to 31.
  std::string dashes;
  // 32 two-byte characters make 64 bytes. The cut keeps 31 whole characters (62 bytes) rather than
  // split one, and the trail byte is never read as a tag opener.
  for (int i = 0; i < 32; ++i) dashes += "ー";
  Run("\\n,\"" + dashes + "\"");
  EXPECT_EQ(texts[0].size(), 62u);
  // The second "\n" has one argument, and the texts it is not given are emptied.
  EXPECT_EQ(texts[1], "");
}

TEST_F(SystemCommands, SceneReturnAndLayoutTexts) {
  Run("\\sr,@@chapter2");
  Run("\\ss,2");
  Run("\\lf,\"load.dat\"");
  Run("\\hf,\"" + std::string(200, 'h') + "\"");
  Run("\\v,\"ver 1.0\"");
  const TScriptStateRecord& state = Script().State();
  EXPECT_EQ(state.Text(ScriptStateText::SceneReturn), "@@chapter2");
  EXPECT_EQ(state.SceneReturnSet, 1);
  EXPECT_EQ(state.Text(ScriptStateText::LoadLayout), "load.dat");
  // The 200-byte backlog layout name is stored cut to 127 bytes.
  EXPECT_EQ(state.Text(ScriptStateText::BacklogLayout), std::string(127, 'h'));
  Run("\\?sr");
  EXPECT_EQ(Value("ResultStr[0]"), "@@chapter2");
  Run("\\?ss");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  Run("\\?v");
  EXPECT_EQ(Value("ResultStr[0]"), "ver 1.0");
}

TEST_F(SystemCommands, UnknownWordIsReportedTwice) {
  ResetErrorLog();
  Run("\\zz,1");
  Strings errors;
  for (const std::string& line : ErrorLogLines())
    if (line.rfind("[ERROR]", 0) == 0) errors.push_back(line);
  EXPECT_EQ(errors,
            (Strings{"[ERROR]:" + Sjis("未定義の命令です：(sys)/\\zz"), "[ERROR]:" + Sjis("未定義の命令：\\zz,1")}));
}

} // namespace
} // namespace vel
