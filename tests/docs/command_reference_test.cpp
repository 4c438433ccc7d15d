#include "devices/ksax7.h"
#include "docs/doc_tables.h"
#include "objects/object_kinds.h"
#include "platform/clipboard.h"
#include "platform/sjis.h"
#include "script/commands/command_words.h"
#include "script/commands/install_commands.h"
#include "shell/engine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace vel {
namespace {

using Words = std::set<std::string>;

// Every kind a script can declare by a keyword.
std::vector<std::pair<std::string, ObjectKind>> DeclarableKinds() {
  std::vector<std::pair<std::string, ObjectKind>> kinds;
  for (const char* keyword : {"sys", "dat", "sdat", "snd", "dsnd", "img", "msg", "btn", "bar", "eff", "scsr",
                              "csr", "log", "cam", "rep", "path", "show", "simg", "sbtn", "file", "tcp", "dlg",
                              "slog", "flog", "math", "list", "cfg", "misc", "inp", "skey", "clip", "dlgs", "ext"}) {
    const std::optional<ObjectKind> kind = FindObjectKind(keyword);
    EXPECT_TRUE(kind) << keyword;
    if (kind) kinds.emplace_back(keyword, *kind);
  }
  return kinds;
}

Words AsSet(const std::vector<std::string_view>& words) { return Words(words.begin(), words.end()); }

// The words of `a` that `b` lacks.
Words Missing(const Words& a, const Words& b) {
  Words missing;
  for (const std::string& word : a)
    if (!b.count(word)) missing.insert(word);
  return missing;
}

TEST(CommandReference, EveryWordTheDispatcherKnowsHasAnEntryAndEveryEntryNamesOne) {
  const auto documented = test::DocumentedNames("commands.md", "words of");
  const auto check = [&](const std::string& subject, const Words& known) {
    const auto found = documented.find(subject);
    ASSERT_NE(found, documented.end()) << "docs/commands.md has no section for " << subject;
    EXPECT_EQ(Missing(known, found->second), Words{}) << subject << ": known words without an entry";
    EXPECT_EQ(Missing(found->second, known), Words{}) << subject << ": entries that name no known word";
  };
  check("general", AsSet(GeneralCommandWords()));
  for (const auto& [keyword, kind] : DeclarableKinds()) check(keyword, AsSet(ObjectCommandWords(kind)));
}

// The handlers refuse a word their table lacks before their switch sees it, so
// a word the switch handles and the table lacks would be documented and
// refused at once. Each word a handler's source tests (`CommandCodeOf("w")`)
// is in a word table of the same source file.
TEST(CommandReference, EveryWordAHandlerTestsIsInItsWordTable) {
  namespace fs = std::filesystem;
  const std::regex tested(R"re(CommandCodeOf\("([^"]+)"\))re");
  const std::regex table(R"re(std::string_view k\w*Words\[\] = \{([^}]*)\})re");
  const std::regex quoted(R"re("([^"]*)")re");
  const auto matches = [](const std::string& text, const std::regex& pattern) {
    Words found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
    return found;
  };
  Words allTested;
  for (const auto& entry : fs::directory_iterator(fs::path(VEL_SOURCE_DIR) / "src" / "script" / "commands")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string source = test::FileText(entry.path());
    Words listed;
    for (const std::string& body : matches(source, table))
      for (const std::string& word : matches(body, quoted)) listed.insert(word);
    const Words used = matches(source, tested);
    allTested.insert(used.begin(), used.end());
    EXPECT_EQ(Missing(used, listed), Words{}) << entry.path().filename() << ": handled words that no table lists";
  }
  EXPECT_FALSE(allTested.empty()) << "no CommandCodeOf(\"...\") found in src/script/commands";
}

TEST(CommandReference, NoObjectWordIsHiddenByACommandThatNeedsNoObject) {
  // The dispatcher offers every line to the general commands first: an object
  // word that is also a general word never reaches the object.
  const Words general = AsSet(GeneralCommandWords());
  for (const auto& [keyword, kind] : DeclarableKinds()) {
    Words hidden;
    for (std::string_view word : ObjectCommandWords(kind))
      if (general.count(std::string(word))) hidden.insert(std::string(word));
    EXPECT_EQ(hidden, Words{}) << keyword;
  }
}

// The engine's own handlers take every word of the lists: an engine with its
// sound channels, whose dialogs answer headless and whose clipboard is its own.
class CommandWordsTaken : public test::EngineTest {
protected:
  CommandWordsTaken() {
    ksax_.ChannelCount = 16;
    EXPECT_TRUE(ksax_.Initialize());
    pack_.SetSound(&ksax_);
    SetScriptClipboard(&clipboard_);
  }
  ~CommandWordsTaken() override {
    engine_.reset();
    SetScriptClipboard(nullptr);
  }

  TKSAX7 ksax_{TSoundBackend::Headless};
  TMemoryClipboard clipboard_;
  // The error lines since the last call.
  std::vector<std::string> Errors() {
    std::vector<std::string> errors;
    for (const std::string& line : ErrorLogLines())
      if (line.rfind("[ERROR]", 0) == 0) errors.push_back(*SjisToUtf8(line));
    ResetErrorLog();
    ErrorRaised = false;
    return errors;
  }
};

TEST_F(CommandWordsTaken, ByTheGeneralHandlers) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  TScriptCommandSet commands;
  InstallStandardCommands(commands);
  TVelScript& script = engine_->GameScript();
  const auto flow = TVelScript::FlowCommandWords();
  const auto jumps = TVelScript::JumpCommandWords();
  for (std::string_view word : GeneralCommandWords()) {
    TArgumentList arguments(kMinArguments);
    arguments[0] = std::string("\\").append(word);
    const int32_t code = CommandCodeOf(word);
    const bool taken = std::find(flow.begin(), flow.end(), word) != flow.end()    ? script.DoFlowCommand(code, arguments)
                       : std::find(jumps.begin(), jumps.end(), word) != jumps.end() ? script.DoJumpCommand(code, arguments)
                                                                                    : commands.General(script, code, arguments);
    EXPECT_TRUE(taken) << word;
  }
}

TEST_F(CommandWordsTaken, ByEveryObjectKind) {
  // Objects of the kinds without a system variable of their own.
  const std::map<std::string, std::string> declared = {{"img", "a_img"},   {"msg", "a_msg"},   {"btn", "a_btn"},
                                                       {"bar", "a_bar"},   {"simg", "a_simg"}, {"sbtn", "a_sbtn"},
                                                       {"file", "a_file"}, {"list", "a_list"}};
  std::string startUp = "@@reset\n@@top\n";
  for (const auto& [keyword, name] : declared) startUp += "\\gvar," + keyword + "," + name + "\n";
  startUp += "\\clk\n";
  for (const auto& [keyword, kind] : DeclarableKinds()) {
    // A fresh engine for each kind: the commands run with empty arguments.
    Boot({{"StartUp.s", startUp}});
    Frames(3);
    ASSERT_EQ(Errors(), std::vector<std::string>{}) << keyword;
    const auto named = declared.find(keyword);
    const std::string object = named != declared.end()                   ? named->second
                               : keyword == "snd" || keyword == "dsnd"    ? keyword + "[0]"
                               : keyword == "slog"                        ? "llog"
                                                                          : keyword;
    TVelScript& script = engine_->GameScript();
    for (std::string_view word : ObjectCommandWords(kind)) {
      script.ExecuteCommand(Sjis("\\scp," + object));
      script.ExecuteCommand(std::string("\\").append(word));
      for (const std::string& error : Errors()) {
        EXPECT_EQ(error.find("未定義の命令"), std::string::npos) << keyword << " " << word << ": " << error;
        EXPECT_EQ(error.find("\\scp"), std::string::npos) << keyword << " " << word << ": " << error;
        EXPECT_EQ(error.find("スコープ"), std::string::npos) << keyword << " " << word << ": " << error;
      }
    }
  }
}

} // namespace
} // namespace vel
