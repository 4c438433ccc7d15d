/*
 * Checks the script reader through in-memory scripts. The fixture hooks the data layer's exists
 * and open calls into a map keyed by Shift-JIS lower-case names, so every lookup ignores case. It
 * also points the error log at a temporary folder, so each test can compare exactly the reports it
 * caused. Each test drives a TVelReader with LoadScript or JumpTo, then reads it back through
 * GetNextCommand, the line and label tables, position queries, replace rules and
 * SaveToStream/LoadFromStream. Texts reach the reader as Shift-JIS, and expected values pass
 * through Sjis to match.
 */
#include "base/data_access.h"
#include "base/error_log.h"
#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/text_codes.h"
#include "platform/sjis.h"
#include "script/reader/regex_binding.h"
#include "script/reader/script_reader.h"
#include "script/reader/script_replace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace vel {
namespace {

using Strings = std::vector<std::string>;

// Serves script texts (written in UTF-8, served as Shift-JIS) through the data
// layer's hooks, and keeps the error log in a temporary folder.
class Reader : public testing::Test {
protected:
  // The log folder is set and the log cleared before any script loads, so Log() holds only this
  // test's lines. Both hooks look names up in lower case, so "Main.s", "main.s" and "MAIN.S" reach
  // one entry, and an unknown name answers false or null.
  void SetUp() override {
    SetErrorLogFolder(logDir_.Path());
    ResetErrorLog();
    SetExistsHook([this](const std::string& path) { return files_.count(SJISLowerCase(path)) != 0; });
    SetOpenHook([this](const std::string& path) -> std::unique_ptr<TMemoryStream> {
      const auto it = files_.find(SJISLowerCase(path));
      if (it == files_.end()) return nullptr;
      // Each open gets a new stream over the stored bytes. A file that is included or reloaded is
      // therefore read again from its start.
      return std::make_unique<TMemoryStream>(it->second.data(), it->second.size());
    });
  }
  // The hooks capture `this`, so they are cleared before the fixture is destroyed; a later suite
  // would otherwise call into a dead object. The log folder is reset as well.
  void TearDown() override {
    SetExistsHook(nullptr);
    SetOpenHook(nullptr);
    SetErrorLogFolder({});
    ResetErrorLog();
  }

  // File converts from UTF-8 to Shift-JIS. RawFile stores the bytes as given, for texts with NULs,
  // bare CRs or a lone lead byte that conversion must not touch.
  void File(const std::string& name, const std::string& utf8) { files_[SJISLowerCase(name)] = Sjis(utf8); }
  void RawFile(const std::string& name, const std::string& bytes) { files_[SJISLowerCase(name)] = bytes; }

  // Commands until (not including) the command `stop`, at most 50.
  static Strings CommandsUntil(TVelReader& reader, const std::string& stop) {
    Strings commands;
    // The cap of 50 ends the loop even if `stop` never comes. Past the last line GetNextCommand
    // keeps answering "", which would never match a non-empty stop.
    for (int i = 0; i < 50; ++i) {
      std::string command = reader.GetNextCommand();
      if (command == stop) break;
      commands.push_back(std::move(command));
    }
    return commands;
  }

  static Strings Log() { return ErrorLogLines(); }
  // Builds the expected log line: the fixed prefix followed by the message in Shift-JIS, as the
  // reader writes it.
  static std::string Report(const std::string& utf8) { return "[ERROR]:ScriptLoad:" + Sjis(utf8); }

  test::TTempDir logDir_;
  std::map<std::string, std::string> files_;
};

TEST_F(Reader, LinesLoseCommentsAndTabs) {
  struct Case {
    std::string text;
    Strings lines;
  };
  const Case cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {std::string("a\nb\0c\nd", 7), {"a", "b"}},
      {"", {}},
      {"text //note", {"text "}},
      {"\\mes \"x//y\" // z", {"\\mes \"x//y\" "}},
      {"{a//b} c//d", {"{a//b} c"}},
      {"}}//x", {"}}"}},
      {"\tx\t\"\t\"", {"x\"\""}},
      {"a/*b*/c", {"ac"}},
      {"a/*b\nc\nd*/e", {"a", "", "e"}},
      {"x // /* no block\ny", {"x ", "y"}},
      {"\"/*\" q */", {"\""}},
  };
  for (const Case& c : cases) {
    RawFile("main.s", c.text);
    // A new reader per case, so no lines or labels carry over from the case before.
    TVelReader reader;
    ASSERT_TRUE(reader.LoadScript("main.s", true));
    EXPECT_EQ(reader.Lines(), c.lines) << c.text;
  }
  // A two-byte character before a comment stays whole.
  File("main.s", "表//c");
  TVelReader reader;
  reader.LoadScript("main.s", true);
  EXPECT_EQ(reader.Lines(), Strings{Sjis("表")});
}

TEST_F(Reader, LabelsAreRecordedWithTheirPlace) {
  // The label lines show the rules: surrounding blanks are ignored, names are lower-cased, "@@!"
  // marks a label untracked, inner spaces stay, and "@@@" alone is still recorded. The second
  // "@@top" is stored as a fifth entry.
  File("Main.s", "x\n  @@Top  \n@@!Quiet\n@@top again\n@@@\n@@top");
  TVelReader reader;
  ASSERT_TRUE(reader.LoadScript("Main.s", true));
  ASSERT_EQ(reader.Labels().size(), 5u);
  const TLabelData& top = reader.Labels()[0];
  EXPECT_EQ(top.name, "@@top");
  // The stored hash is StringHash of the lower-cased name, cast to a signed 32-bit value.
  EXPECT_EQ(top.hash, static_cast<int32_t>(StringHash("@@top")));
  // Both counts start at 0 from "x", so the label's line is 1 both in the whole text and in its
  // own file.
  EXPECT_EQ(top.lineIndex, 1);
  EXPECT_EQ(top.lineInFile, 1);
  // The file name is kept lower-case, although the script was loaded as "Main.s".
  EXPECT_EQ(top.fileName, "main.s");
  EXPECT_FALSE(top.untracked);
  EXPECT_TRUE(reader.Labels()[1].untracked);
  EXPECT_EQ(reader.Labels()[2].name, "@@top again");
  EXPECT_EQ(reader.Labels()[3].name, "@@@");
  // Lines keep the label line as written, blanks and case included; only the label table holds the
  // normalised name.
  EXPECT_EQ(reader.Lines()[1], "  @@Top  ");

  // Lookup ignores case. With two "@@top" entries it returns the first, index 0, and -1 when
  // nothing matches.
  EXPECT_EQ(reader.FindLabel("@@TOP"), 0);
  EXPECT_EQ(reader.FindLabel("@@top again"), 2);
  EXPECT_EQ(reader.FindLabel("@@none"), -1);
  // The '!' is part of the name, so "@@QUIET" finds nothing and gets "". "@@!quiet" finds the
  // label in main.s.
  EXPECT_EQ(reader.GetLabelFileName("@@QUIET"), "");
  EXPECT_EQ(reader.GetLabelFileName("@@!quiet"), "main.s");
}

TEST_F(Reader, IncludesAreReadInPlace) {
  // "@@@name" splices a file in place of its own line, matching names without regard to case.
  // "@@@!name" includes only if that file was not read yet: the second inc.s is skipped because it
  // came in one line earlier, and "ONCE.s" because once.s did. The expected lines trace this.
  File("main.s", "a\n@@@Inc.s\nb\n@@@!inc.s\n@@@!once.s\n@@@!ONCE.s\nc");
  File("inc.s", "x\n@@in\ny");
  File("once.s", "o");
  TVelReader reader;
  ASSERT_TRUE(reader.LoadScript("main.s", true));
  EXPECT_EQ(reader.Lines(), (Strings{"a", "x", "@@in", "y", "b", "o", "c"}));
  const TLabelData& in = reader.Labels().at(0);
  // lineIndex counts in the merged lines (a, x, @@in), while lineInFile counts within inc.s.
  EXPECT_EQ(in.lineIndex, 2);
  EXPECT_EQ(in.lineInFile, 1);
  EXPECT_EQ(in.fileName, "inc.s");
  // Including other files does not change the reader's file name.
  EXPECT_EQ(reader.GetFileName(), "main.s");
  EXPECT_TRUE(Log().empty());
}

TEST_F(Reader, IncludeProblemsAreReportedAndSkipped) {
  // A missing file, the script including itself (matched without regard to case) and "@@@!" with
  // no name are each reported and dropped. The load still succeeds, and the reports come in line
  // order.
  File("main.s", "a\n@@@nope.s\n@@@MAIN.S\n@@@!\nb");
  TVelReader reader;
  EXPECT_TRUE(reader.LoadScript("main.s", true));
  EXPECT_EQ(reader.Lines(), (Strings{"a", "b"}));
  EXPECT_EQ(Log(), (Strings{Report("指定されたファイルが見つかりません:nope.s"),
                            Report("自分のファイルをインクルードしようとしました:MAIN.S"),
                            Report("指定されたファイルが見つかりません:")}));
}

TEST_F(Reader, IncludeCycleIsCutAndReported) {
  File("first.s", "keep");
  File("a.s", "A\n@@@b.s");
  File("b.s", "B\n@@@a.s");
  TVelReader reader;
  ASSERT_TRUE(reader.LoadScript("first.s", true));
  // The log is cleared after the good load, so only the cycle's report is compared.
  ResetErrorLog();
  EXPECT_TRUE(reader.LoadScript("a.s", true));
  EXPECT_EQ(reader.Lines().size(), 101u); // A, B, A, ... one line per reading
  EXPECT_EQ(Log(), Strings{Report("インクルードファイルの無限循環エラーです。")});
  // The load returns true and keeps the cut expansion, yet the reader still names the earlier
  // script as its file.
  EXPECT_EQ(reader.GetFileName(), "first.s");
}

TEST_F(Reader, MissingMainFileFails) {
  TVelReader reader;
  EXPECT_FALSE(reader.LoadScript("gone.s", true));
  // A missing main script gives two reports, the missing file and then the failed read. LoadScript
  // returns false.
  EXPECT_EQ(Log(), (Strings{Report("指定されたファイルが見つかりません:gone.s"),
                            Report("ファイル読み込みに失敗しました。")}));
  // JumpTo on the same missing file fails too.
  EXPECT_FALSE(reader.JumpTo("gone.s", "@@top"));
}

TEST_F(Reader, LoadWithoutForceKeepsTheLoadedFile) {
  File("main.s", "old");
  TVelReader reader;
  reader.LoadScript("main.s", true);
  File("main.s", "new");
  // With force false, a name that matches the loaded script in any case keeps the lines already
  // read, even though the stored text changed. Force true reads it again.
  EXPECT_TRUE(reader.LoadScript("MAIN.s", false));
  EXPECT_EQ(reader.Lines(), Strings{"old"});
  EXPECT_TRUE(reader.LoadScript("main.s", true));
  EXPECT_EQ(reader.Lines(), Strings{"new"});
}

TEST_F(Reader, CommandsEndAtTheSecondFreeBackslash) {
  struct Case {
    std::string line;
    Strings commands;
  };
  // The expected splits show the rules. A line is cut before each backslash that stands outside
  // quotes and braces, and blanks around each command are trimmed. Text before the first backslash
  // stays with it ("ab\\c"). A stray "}" or an open quote keeps the rest of the line together. A
  // Shift-JIS trail byte is never read as a backslash. An empty line still gives one empty
  // command.
  const Case cases[] = {
      {"\\mes \"a\\b\"\\wait", {"\\mes \"a\\b\"", "\\wait"}},
      {"\\if {a\\b}\\x", {"\\if {a\\b}", "\\x"}},
      {"\\a}\\b\"\\c", {"\\a}\\b\"\\c"}},
      {"  \\a  \\b  ", {"\\a", "\\b"}},
      {"ab\\c\\d", {"ab\\c", "\\d"}},
      {"\\mes 表\\w", {Sjis("\\mes 表"), "\\w"}},
      {"\\mes \"ソ\"\\w", {Sjis("\\mes \"ソ\""), "\\w"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    // The extra "END" line marks where this line's commands stop.
    File("main.s", c.line + "\nEND");
    TVelReader reader;
    reader.LoadScript("main.s", true);
    EXPECT_EQ(CommandsUntil(reader, "END"), c.commands) << c.line;
  }
  // A lead byte at the very end is taken with the rest; the next call moves on.
  RawFile("main.s", "\\a\x81\nEND");
  TVelReader reader;
  reader.LoadScript("main.s", true);
  EXPECT_EQ(CommandsUntil(reader, "END"), Strings{"\\a\x81"});
  // Past the last line every call gives an empty text.
  EXPECT_EQ(reader.GetNextCommand(), "");
  EXPECT_EQ(reader.GetNextCommand(), "");
  // A reader that never loaded anything also answers "".
  TVelReader empty;
  EXPECT_EQ(empty.GetNextCommand(), "");
}

TEST_F(Reader, PositionsTrackLabelsAndResume) {
  File("main.s", "@@a\n\\x\\y\n\n@@b\n\\z\\w\n\\v");
  TVelReader reader;
  // A reader with no script reports its position as "EOF".
  EXPECT_EQ(reader.GetPositionText(), "EOF");
  ASSERT_TRUE(reader.LoadScript("main.s", true));

  struct Position {
    std::string label;
    int32_t offset, column;
  };
  std::vector<std::pair<std::string, Position>> seen;
  // After each command until "\\v", this records the label, line offset and column that a resume
  // needs.
  for (std::string command; (command = reader.GetNextCommand()) != "\\v";)
    seen.push_back({command, {reader.GetLabelName(), reader.GetLineOffset(), reader.GetColumn()}});
  // Label lines come back as commands of their own, and the empty line between gives "".
  const Strings expected{"@@a", "\\x", "\\y", "", "@@b", "\\z", "\\w"};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i].first, expected[i]);
  EXPECT_EQ(reader.GetLabelName(), "@@b");
  EXPECT_EQ(reader.GetLineOffset(), 2);
  // After "\\v" is read, the reader stands at @@b, two lines on, column 2. The text gives the
  // file, the label, the line counted from 1 over the whole script (6) and the column.
  EXPECT_EQ(reader.GetPositionText(), Sjis("main.s @@b(6行,2桁)"));

  // Every position taken after a command resumes at the command that followed it.
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    TVelReader fresh;
    const Position& p = seen[i].second;
    ASSERT_TRUE(fresh.LoadScript("main.s", true));
    // JumpToLabel takes a label, a line offset from it and a column. Restored from a recorded
    // triple, it must serve exactly the next command of the original run.
    ASSERT_TRUE(fresh.JumpToLabel(p.label, p.offset, p.column)) << i;
    EXPECT_EQ(fresh.GetNextCommand(), seen[i + 1].first) << "after " << seen[i].first;
  }
}

TEST_F(Reader, JumpsMoveToTheLineAfterTheLabel) {
  File("main.s", "@@top\n\\m1\n@@sub\n\\m2");
  File("other.s", "@@far\n\\o1");
  TVelReader reader;
  // JumpTo loads the script when needed and looks the label up without regard to case. The next
  // command is the first line after the label.
  ASSERT_TRUE(reader.JumpTo("main.s", "@@SUB"));
  EXPECT_EQ(reader.GetNextCommand(), "\\m2");
  // "SELF", in any case, names the script already loaded.
  ASSERT_TRUE(reader.JumpTo("SELF", "@@top"));
  EXPECT_EQ(reader.GetNextCommand(), "\\m1");
  // When the label is missing, the jump fails and leaves the position as it was: still under
  // @@top, before the @@sub line.
  EXPECT_FALSE(reader.JumpTo("self", "@@far"));
  EXPECT_EQ(reader.GetLabelName(), "@@top");
  EXPECT_EQ(reader.GetNextCommand(), "@@sub");
  ASSERT_TRUE(reader.JumpTo("other.s", "@@far"));
  EXPECT_EQ(reader.GetFileName(), "other.s");
  EXPECT_EQ(reader.GetNextCommand(), "\\o1");
}

TEST_F(Reader, AJumpToALabelOnTheLastLineLandsAtTheEnd) {
  // The label sits on the last line, with no line break, LF or CR LF after it. Each ending must
  // land at offset 1 with no line left.
  for (const std::string ending : {"", "\n", "\r\n"}) {
    File("main.s", "@@top\n\\a\n@@last" + ending);
    TVelReader reader;
    // The empty-line prefix is set so that an end wrongly served as an empty line would show up as
    // "[empty]" rather than "".
    reader.SetEmptyLinePrefix("[empty]");
    ASSERT_TRUE(reader.JumpTo("main.s", "@@last")) << ending.size();
    EXPECT_EQ(reader.GetLabelName(), "@@last");
    EXPECT_EQ(reader.GetLineOffset(), 1);
    // As at the end reached line by line: no line, only empty commands.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reader.GetNextCommand(), "") << ending.size();
    // HasLine accepts offset 1, the end just after the label, but not offset 2.
    EXPECT_TRUE(reader.HasLine("@@last", 1));
    EXPECT_FALSE(reader.HasLine("@@last", 2));
    // That position is saved and resumed as any other.
    TVelReader fresh;
    ASSERT_TRUE(fresh.LoadScript("main.s", true));
    ASSERT_TRUE(fresh.JumpToLabel("@@last", 1, 0));
    EXPECT_EQ(fresh.GetNextCommand(), "");
    // Offset 2 would be past the end, so the jump is refused.
    EXPECT_FALSE(fresh.JumpToLabel("@@last", 2, 0));
  }
  EXPECT_EQ(Log(), Strings{});
}

TEST_F(Reader, LabelsAreLookedUpAfreshInEachLoadedScript) {
  File("a.s", "@@x\n\\a1\n@@y\n\\a2");
  File("b.s", "@@y\n\\b1\n@@x\n\\b2");
  TVelReader reader;
  ASSERT_TRUE(reader.JumpTo("a.s", "@@y"));
  EXPECT_EQ(reader.GetNextCommand(), "\\a2");
  // Label indexes belong to the loaded script: @@x is entry 0 in a.s and entry 1 in b.s.
  EXPECT_EQ(reader.FindLabel("@@x"), 0);
  ASSERT_TRUE(reader.JumpTo("b.s", "@@y"));
  EXPECT_EQ(reader.GetNextCommand(), "\\b1");
  EXPECT_EQ(reader.FindLabel("@@x"), 1);
  // After JumpTo loaded b.s, JumpToLabel works on b.s's labels.
  ASSERT_TRUE(reader.JumpToLabel("@@x", 1, 0));
  EXPECT_EQ(reader.GetNextCommand(), "\\b2");
  File("b.s", "\\none");
  // A forced reload of b.s rebuilds the table from the new text, which has no labels.
  ASSERT_TRUE(reader.LoadScript("b.s", true));
  EXPECT_EQ(reader.FindLabel("@@x"), -1);
  ASSERT_TRUE(reader.LoadScript("a.s", true));
  EXPECT_EQ(reader.FindLabel("@@y"), 1);
  // Reset drops the script, so no label is found.
  reader.Reset();
  EXPECT_EQ(reader.FindLabel("@@y"), -1);
}

TEST_F(Reader, LineEventsAndLinePrefixes) {
  // The events are keyed by lower-cased file and label and give the line offset under the label.
  File("Main.s", "@@Talk\nhello\n \\indented\n\tTabbed\n\n/x\n@@!quiet\nplain\n\n@@back\nagain");
  TVelReader reader;
  std::vector<std::pair<std::string, int32_t>> events;
  reader.OnLine = [&](const std::string& key, int32_t offset) { events.emplace_back(key, offset); };
  reader.SetTextLinePrefix("\\mes ");
  reader.SetEmptyLinePrefix("[empty]");
  ASSERT_TRUE(reader.JumpTo("Main.s", "@@talk"));
  // The expected commands trace the prefix rules. Lines without a leading backslash get the text
  // prefix; leading blanks and a backslash keep a line bare; a tab is removed before prefixing. An
  // empty line gets both prefixes. "/x" and label lines stay bare. Under the untracked "@@!quiet",
  // "plain" and the empty line get no prefix at all. Reading stops at "\\mes again", which shows
  // prefixing resumes under @@back.
  const Strings commands = CommandsUntil(reader, "\\mes again");
  EXPECT_EQ(commands, (Strings{"\\mes hello", "\\indented", "\\mes Tabbed", "\\mes [empty]", "/x", "@@!quiet",
                               "plain", "", "@@back"}));
  // Lines of "@@!quiet" raise no event; the jump's first line and the rest do.
  using Events = std::vector<std::pair<std::string, int32_t>>;
  EXPECT_EQ(events, (Events{{"main.s@@talk", 1}, {"main.s@@talk", 2}, {"main.s@@talk", 3}, {"main.s@@talk", 4},
                            {"main.s@@talk", 5}, {"main.s@@talk", 6}, {"main.s@@back", 1}}));
}

TEST_F(Reader, PlainRulesApplyLongestFirstWithoutRegardToCase) {
  TVelReader reader;
  // The rules are kept longest pattern first; rules of equal length keep the order they were added
  // in.
  reader.AddReplaceRule("a", "3", 0);
  reader.AddReplaceRule("abc", "2", 0);
  reader.AddReplaceRule("AB", "1", 0);
  reader.AddReplaceRule("abcd", "0", 0);
  Strings patterns;
  for (const TReplaceData& rule : reader.ReplaceRules()) patterns.push_back(rule.pattern);
  EXPECT_EQ(patterns, (Strings{"abcd", "abc", "AB", "a"}));

  // The same pattern in another case is replaced in place.
  reader.AddReplaceRule("ABC", "two", 0);
  EXPECT_EQ(reader.ReplaceRules()[1].pattern, "ABC");
  EXPECT_EQ(reader.ReplaceRules()[1].replacement, "two");

  // "ア" is 0x83 0x41: its second byte is no "A".
  File("main.s", "\\x ABCab Aア");
  ASSERT_TRUE(reader.LoadScript("main.s", true));
  // "ABC" becomes "two" through the rule updated in place, "ab" becomes "1" through "AB", and the
  // lone "A" becomes "3". The trail byte of "ア" stays.
  EXPECT_EQ(reader.GetNextCommand(), Sjis("\\x two1 3ア"));

  // Removal matches without regard to case; removing the same pattern again returns false.
  EXPECT_TRUE(reader.RemoveReplaceRule("abC"));
  EXPECT_FALSE(reader.RemoveReplaceRule("abC"));
  patterns.clear();
  for (const TReplaceData& rule : reader.ReplaceRules()) patterns.push_back(rule.pattern);
  EXPECT_EQ(patterns, (Strings{"abcd", "AB", "a"}));

  reader.SetTextLinePrefix("p");
  reader.SetReplaceEnabled(false);
  // The assertions below show that ClearReplaceRules also turns replacing back on and clears the
  // text-line prefix.
  reader.ClearReplaceRules();
  EXPECT_TRUE(reader.ReplaceRules().empty());
  EXPECT_TRUE(reader.ReplaceEnabled());
  EXPECT_EQ(reader.TextLinePrefix(), "");
}

class ReaderRules : public Reader {
protected:
  // The regex library is loaded once for the whole suite. If it fails to load, ASSERT_TRUE aborts
  // the suite set-up, and the suite's tests are not run.
  static void SetUpTestSuite() { ASSERT_TRUE(LoadBregExpDLL("DLL\\BREGEXP.dll")); }
  static void TearDownTestSuite() { FreeBregExpDLL(); }

  // The first command of a one-line script under `rules`.
  std::string Apply(const std::vector<TReplaceData>& rules, const std::string& line) {
    RawFile("main.s", line);
    TVelReader reader;
    // Rules go into a fresh reader in the given order, so each case sees only its own rules.
    for (const TReplaceData& rule : rules) reader.AddReplaceRule(rule.pattern, rule.replacement, rule.kind);
    reader.LoadScript("main.s", true);
    return reader.GetNextCommand();
  }
};

TEST_F(ReaderRules, EveryKindInTableOrder) {
  struct Case {
    std::vector<TReplaceData> rules;
    std::string line, expected;
  };
  const Case cases[] = {
      {{{Sjis("m/^表/"), "\\mes ", 1}}, Sjis("表です"), Sjis("\\mes 表です")},
      {{{Sjis("m/^ソ/"), "\\mes ", 1}}, Sjis("表です"), Sjis("表です")},
      {{{Sjis("s/ソ/そ/g"), "", 2}}, Sjis("ソ表ソ"), Sjis("そ表そ")},
      {{{Sjis("s/(.)表/[$1]/g"), "", 2}}, Sjis("ソ表a表"), Sjis("[ソ][a]")},
      {{{"/,/", "<", 3}}, "\\a,b", "<\\a<b"},
      {{{"tr/a-c/A-C/", "", 4}}, "\\abcd", "\\ABCd"},
      // The line is matched with a CR LF after it, removed again afterwards.
      {{{"s/\\r\\n/!\\r\\n/", "", 2}}, "\\a", "\\a!"},
      // Longer patterns first: the substitution sees the plain rule's output.
      {{{"s/X/Y/", "", 2}, {"abcdefgh", "X", 0}}, "\\abcdefgh", "\\Y"},
      {{{"", "no", 0}, {"abc", "no", 5}, {"bc", "no", -1}}, "\\abc", "\\abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(c.rules, c.line), c.expected) << c.line;
}

// A rule whose line would pass the script-text budget (2 KiB of "a", each
// made 40 KiB long, or split into 32 parts each led by 40 KiB) is left out
// for that line, and says so.
TEST_F(ReaderRules, ARuleWhoseLinePassesTheTextBudgetIsLeftOut) {
  const std::string line = "\\" + std::string(2048, 'a');
  const std::string big(40 << 10, 'b');
  const TReplaceData rules[] = {{"a", big, 0}, {"s/a/" + big + "/g", "", 2}, {"/a/", big, 3}};
  for (const TReplaceData& rule : rules) {
    SCOPED_TRACE(rule.kind);
    ResetErrorLog();
    // The line comes back unchanged, and the log names the rejected pattern. The comparisons use
    // EXPECT_TRUE so that a failure does not print strings of several megabytes.
    EXPECT_TRUE(Apply({rule}, line) == line);
    EXPECT_TRUE(Log() == Strings{"[ERROR]:replace rule: the line it makes is over the memory budget: " + rule.pattern});
  }
}

TEST_F(ReaderRules, LineReplacementLibraryRunsBeforeTheRules) {
  // The line library edits each line before the rules run: the kind-2 rule matches the library's
  // upper-case "ABC" but would not match the script's own "abc".
  ASSERT_TRUE(LoadScriptReplaceDLL("DLL\\TestScriptReplace.dll"));
  const std::string longLine = "\\" + std::string(1500, 'a');
  // The backslash and 1022 'a's make 1023 bytes, the same length as the cut output further down,
  // and the line is still edited whole.
  const std::string fullLine = "\\" + std::string(1022, 'a');
  File("main.s", "@@t\n\\abc ソ\n" + longLine + "\n" + fullLine + "\n\\fill\nfill\n@@!q\n\\quiet");
  TVelReader reader;
  reader.AddReplaceRule("s/ABC/x/", "", 2); // case-sensitive: only sees the library's output
  ASSERT_TRUE(reader.LoadScript("main.s", true));
  EXPECT_EQ(reader.GetNextCommand(), "@@T"); // label lines are edited too
  EXPECT_EQ(reader.GetNextCommand(), Sjis("\\x ソ"));
  EXPECT_EQ(reader.GetNextCommand(), longLine); // too long for the buffer: unchanged
  EXPECT_EQ(reader.GetNextCommand(), "\\" + std::string(1022, 'A'));
  EXPECT_EQ(reader.GetNextCommand(), "\\FILL");
  EXPECT_EQ(reader.GetNextCommand(), std::string(1023, 'x')); // unterminated buffer cut
  EXPECT_EQ(reader.GetNextCommand(), "@@!Q");
  EXPECT_EQ(reader.GetNextCommand(), "\\quiet"); // untracked: no replacement

  reader.SetReplaceEnabled(false);
  // With replacing off, the library is skipped too: the line five below @@t comes back as written.
  reader.JumpToLabel("@@t", 5, 0);
  EXPECT_EQ(reader.GetNextCommand(), "fill");

  // Once the library is freed, a load from a missing path fails and leaves no library set.
  // Constructing over a file of the wrong kind throws; a missing file throws a message that names
  // the path.
  FreeScriptReplaceDLL();
  EXPECT_FALSE(LoadScriptReplaceDLL("DLL\\SCRREP.dll"));
  EXPECT_EQ(ScriptReplaceDLL(), nullptr);
  EXPECT_THROW(TScriptReplaceDLL("DLL\\BREGEXP.dll"), EScriptReplaceError);
  try {
    TScriptReplaceDLL missing("DLL\\none.dll");
    FAIL();
  } catch (const EScriptReplaceError& e) {
    EXPECT_EQ(std::string(e.what()), "Not Found SCRREP.DLL \r\n(DLL\\none.dll)");
  }
}

TEST_F(Reader, SavedReaderResumesInAFreshOne) {
  File("main.s", "@@top\n\\a\\b\n@@next\n\\c\\d\ntext");
  TVelReader reader;
  reader.AddReplaceRule("text", "words", 0);
  reader.AddReplaceRule("zz", "y", 3);
  reader.SetTextLinePrefix("\\mes ");
  reader.SetEmptyLinePrefix(std::string(200, 'e'));
  ASSERT_TRUE(reader.JumpTo("main.s", "@@top"));
  // The first two calls take "\\a" and "\\b", so the reader then stands on @@next and, after
  // "\\c", at offset 1, column 2. The saved block records exactly these values.
  reader.GetNextCommand();
  reader.GetNextCommand();
  EXPECT_EQ(reader.GetNextCommand(), "@@next");
  EXPECT_EQ(reader.GetNextCommand(), "\\c");

  TMemoryStream stream;
  reader.SaveToStream(stream);
  const uint8_t* block = stream.Memory();
  // The block is built from length-prefixed strings in fixed slots: the file name at 0 and the
  // label at 128. The offset, column, enabled flag and text prefix follow. The empty-line prefix
  // starts at 393 and is cut from 200 characters to 127.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block) + 1, block[0]), "main.s");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block) + 129, block[128]), "@@next");
  EXPECT_EQ(block[256], 1); // line offset
  EXPECT_EQ(block[260], 2); // column
  EXPECT_EQ(block[264], 1); // replace enabled
  EXPECT_EQ(block[265], 5); // "\mes "
  EXPECT_EQ(block[393], 127);

  TVelReader fresh;
  stream.SetPosition(0);
  ASSERT_TRUE(fresh.LoadFromStream(stream));
  // The load uses up the whole stream, replace rules included, and resumes right after "\\c".
  EXPECT_EQ(stream.Remaining(), 0);
  EXPECT_EQ(fresh.GetNextCommand(), "\\d");
  EXPECT_EQ(fresh.GetNextCommand(), "\\mes words");
  EXPECT_EQ(fresh.ReplaceRules().size(), 2u);
  EXPECT_EQ(fresh.EmptyLinePrefix(), std::string(127, 'e'));

  // A stream cut short changes nothing.
  for (int64_t size : {int64_t{100}, int64_t{521}, stream.Size() - 1}) {
    TMemoryStream cut(stream.Memory(), static_cast<size_t>(size));
    TVelReader other;
    other.AddReplaceRule("keep", "", 0);
    EXPECT_FALSE(other.LoadFromStream(cut)) << size;
    EXPECT_EQ(other.ReplaceRules().size(), 1u);
    EXPECT_FALSE(other.HasLines());
  }

  // A saved label that is gone fails the load; a reader without a script
  // loads as one, without a word.
  std::vector<uint8_t> bytes(stream.Memory(), stream.Memory() + stream.Size());
  // Changing one byte of the saved label leaves a label main.s does not have, so the load fails.
  bytes[129 + 2] = 'X';  // "@@Xext"
  TMemoryStream gone(std::move(bytes));
  EXPECT_FALSE(TVelReader().LoadFromStream(gone));
  TMemoryStream empty;
  // An empty reader saves a block that loads back to an empty reader. The load succeeds, and
  // nothing is logged.
  TVelReader().SaveToStream(empty);
  empty.SetPosition(0);
  TVelReader none;
  EXPECT_TRUE(none.LoadFromStream(empty));
  EXPECT_FALSE(none.HasLines());
  EXPECT_TRUE(ErrorLogLines().empty());
}

} // namespace
} // namespace vel
