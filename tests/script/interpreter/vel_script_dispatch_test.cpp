/*
 * Tests the script interpreter's command dispatch and control flow through a headless host that
 * runs scripts held in an in-memory map of files. Expected errors are built with Error, and Errors
 * strips the position lines so whole runs compare as plain lists. The cases cover command codes,
 * the order in which a command is offered to the general and object handlers, if/for/case blocks
 * up to deep nesting, jumps and subs within and across files, the routine depth cap, file logging,
 * splitting of command strings, brace literals, nested commands and event subs.
 */
#include "base/error_log.h"
#include "objects/text_objects.h"
#include "platform/sjis.h"
#include "script/interpreter/vel_script.h"
#include "support/headless_host.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::THeadlessHost;
using Strings = std::vector<std::string>;
using Scripts = std::map<std::string, std::string>;

// Each error line is "[ERROR]:" followed by the message passed through Sjis, so expectations are
// written in UTF-8 and converted the same way.
std::string Error(const std::string& utf8) { return "[ERROR]:" + Sjis(utf8); }

// Error lines without the position lines that follow them.
Strings Errors(const std::vector<test::THostFrame>& frames) {
  Strings errors;
  for (const auto& frame : frames) {
    for (const auto& line : frame.errors) {
      // rfind starting at 0 can only match at the front, so this is a prefix test that drops the
      // position lines.
      if (line.rfind(Sjis("[位置]:"), 0) != 0) errors.push_back(line);
    }
  }
  return errors;
}

TEST(CommandCode, PacksTheLowerCasedWordLittleEndian) {
  struct Case {
    std::string word;
    int32_t code;
  };
  // Letters pack first-byte-lowest: "if" is 'i' 0x69 then 'f' 0x66, giving 0x6669. Case, a leading
  // backslash and spaces are dropped, an empty word gives 0, and five letters do not fit in 32
  // bits, so they give -1.
  const Case cases[] = {
      {"if", 0x6669},
      {"\\IF", 0x6669},
      {"case", 0x65736163},
      {"\\Case", 0x65736163},
      {" f i ", 0x6966},
      {"", 0},
      {"\\", 0},
      {"cases", -1},
      {"abcde", -1},
      {"?n", 0x6E3F},
      // A two-byte character keeps both bytes as they are, also one that looks like "\".
      {"\x83\x5C", 0x5C83},
      {"\x83\x41" "a", 0x614183},
  };
  for (const Case& c : cases) EXPECT_EQ(TVelScript::GetCommandCode(c.word), c.code) << c.word;
  // CommandCodeOf is a constant expression that agrees with GetCommandCode, so handlers below
  // compare codes against it.
  static_assert(CommandCodeOf("if") == 0x6669 && CommandCodeOf("case") == 0x65736163);
}

// Records what the general handler and the handlers of two object kinds see.
class Dispatch : public testing::Test {
protected:
  // Each call builds a fresh host with the list object "a" and the maths object "b" added before
  // Start, so every test starts with the same two objects and empty records.
  THeadlessHost& Host(const std::string& body) {
    // The old host is destroyed before the new one is made, so only one exists at a time.
    host_.reset();
    host_ = std::make_unique<THeadlessHost>(Scripts{{"test.s", "@@top\n" + body}},
                                            Commands());
    host_->Script().Objects().Add(std::make_unique<TVelObjectDataStringList>("a"));
    host_->Script().Objects().Add(std::make_unique<TVelObjectMath>("b"));
    EXPECT_TRUE(host_->Start("test.s", "@@top"));
    return *host_;
  }

  TScriptCommandSet Commands() {
    TScriptCommandSet commands = test::MinimalCommands();
    TGeneralCommandHandler minimal = commands.General;
    // Records the first argument, the command word as written, then defers to the minimal handler
    // so the built-in commands still run.
    commands.General = [this, minimal](TVelScript& script, int32_t code, TArgumentList& arguments) {
      general_.push_back(arguments[0]);
      return minimal(script, code, arguments);
    };
    // The list kind knows \foo and \both, the maths kind only \both.
    commands.Kinds[static_cast<size_t>(ObjectKind::StringList)] =
        [this](TVelScript&, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
          objects_.push_back(object.Name() + arguments[0]);
          // Returning true claims the command; returning false makes dispatch report it as
          // undefined for this object.
          return code == CommandCodeOf("foo") || code == CommandCodeOf("both");
        };
    commands.Kinds[static_cast<size_t>(ObjectKind::Math)] =
        [this](TVelScript&, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
          objects_.push_back(object.Name() + arguments[0]);
          return code == CommandCodeOf("both");
        };
    return commands;
  }

  std::unique_ptr<THeadlessHost> host_;
  Strings general_;
  Strings objects_;
};

TEST_F(Dispatch, OffersFlowJumpLabelAndGeneralBeforeEveryObjectInScope) {
  THeadlessHost& host = Host("\\scp,a,nosuch,b\n"
                             "\\if,1\\both\\fi\n"
                             "\\jmp,@@next\n"
                             "@@next\n"
                             "\\foo\n"
                             "\\abcde\n"
                             "@@later\n"
                             "\\clk");
  const auto frames = host.Run(3, 16);

  // \if, \fi, \jmp and the labels never reach the general handler, so flow, jumps and labels are
  // handled before it; \scp and \clk are claimed there and go no further.
  EXPECT_EQ(general_, (Strings{"\\scp", "\\both", "\\foo", "\\abcde", "\\clk"}));
  // Each command the general handler declines goes to every object in scope in scope order,
  // skipping "nosuch". An object still sees a command after an earlier one claimed it: "b" gets
  // \foo after "a" took it.
  EXPECT_EQ(objects_, (Strings{"a\\both", "b\\both", "a\\foo", "b\\foo", "a\\abcde", "b\\abcde"}));
  // Each object that declines a command adds an error: "b" declines \foo, and both decline \abcde.
  EXPECT_EQ(Errors(frames),
            (Strings{Error("未定義の命令：") + "\\foo", Error("未定義の命令：") + "\\abcde",
                     Error("未定義の命令：") + "\\abcde"}));
  // Each error is followed by the position of the line.
  ASSERT_EQ(frames[0].errors.size(), 2u);
  // The first frame holds one error and its position, so an error ends the frame. The position
  // counts lines from the top of the file, where \foo is the sixth, and the column is the end of
  // \foo.
  EXPECT_EQ(frames[0].errors[1], Sjis("[位置]:test.s @@next(6行,4桁)"));
}

TEST_F(Dispatch, ObjectCommandWithoutScopeAsksForOne) {
  THeadlessHost& host = Host("\\foo\n\\clk");
  // With no scope set, the command is offered to no object, and the script asks for a scope
  // instead.
  EXPECT_EQ(Errors(host.Run(1, 16)), (Strings{Error("\\scpでオブジェクトを指定してください：") + "\\foo"}));
  EXPECT_TRUE(objects_.empty());
}

// Runs a script body after declaring r, i and s, and answers r.
class Flow : public testing::Test {
protected:
  // Wraps the body with declarations of r, i and s and a closing \clk. It runs six 16 ms frames
  // and returns r as text.
  std::string Run(const std::string& body) {
    host_.reset();
    host_ = std::make_unique<THeadlessHost>(Scripts{
        {"test.s", "@@top\n\\gvar,int,r,i\\gvar,str,s\n" + body + "\n\\clk"}});
    EXPECT_TRUE(host_->Start("test.s", "@@top"));
    frames_ = host_->Run(6, 16);
    return host_->Value("r");
  }

  std::unique_ptr<THeadlessHost> host_;
  std::vector<test::THostFrame> frames_;
};

TEST_F(Flow, BranchesRunOnlyWhereTheRulesSay) {
  struct Case {
    std::string body;
    std::string r;
  };
  // Worked cases: \then ends the else part and runs whatever the branch, so r is 1 + 100 = 101. A
  // \for whose start already fails its test runs no pass: i=5 and r=0+5. A one-argument \for is
  // only a condition, and a bare \for loops until \brk. Case texts match ignoring case and match
  // numbers with equal text.
  const Case cases[] = {
      {"\\if,1\\cal,r=1\\else\\cal,r=2\\fi", "1"},
      {"\\if,0\\cal,r=1\\else\\cal,r=2\\fi", "2"},
      // Only the integer 1 is true: 2 runs neither part.
      {"\\if,2\\cal,r=1\\else\\cal,r=2\\fi\\cal,r=r+10", "10"},
      {"\\IF,1\\cal,r=5\\FI", "5"},
      {"\\if,1\\cal,r=r+1\\else\\cal,r=r+10\\then\\cal,r=r+100\\fi", "101"},
      {"\\if,0\\if,1\\cal,r=1\\else\\cal,r=2\\fi\\else\\cal,r=3\\fi", "3"},
      // Nothing inside a false branch is evaluated, not even a nested initialiser.
      {"\\if,0\\for,r=99,r<1,r++\\next\\case,r++\\ans,r++\\end\\fi", "0"},
      {"\\for,i=0,i<5,i++\\cal,r=r+i\\next", "10"},
      {"\\for,i=0,i<10,i++\\if,i==3\\brk\\fi\\cal,r=r+1\\next", "3"},
      {"\\for,i=0,i<5,i++\\if,i==2\\cnt\\fi\\cal,r=r+1\\next", "4"},
      {"\\for,i<3\\cal,i=i+1\\next\\cal,r=i", "3"},
      {"\\for\\cal,i=i+1\\if,i==4\\brk\\fi\\next\\cal,r=i", "4"},
      {"\\for,i=5,i<3,i++\\cal,r=1\\next\\cal,r=r+i", "5"},
      {"\\case,2\\ans,1\\cal,r=1\\ans,3,2\\cal,r=2\\else\\cal,r=9\\end", "2"},
      {"\\case,7\\ans,1\\cal,r=1\\else\\cal,r=9\\end", "9"},
      {"\\case,1\\ans,1\\cal,r=1\\else\\cal,r=2\\end", "1"},
      // Every \ans tests again, also after a match.
      {"\\case,1\\ans,1\\cal,r=r+1\\ans,1\\cal,r=r+10\\end", "11"},
      {"\\case,\"abc\"\\ans,\"ABC\"\\cal,r=1\\end", "1"},
      {"\\case,\"12\"\\ans,12\\cal,r=1\\end", "1"},
      {"\\case,12\\ans,\"12\"\\cal,r=1\\ans,\"x\"\\cal,r=r+10\\end", "1"},
      // A case text holding a double quote is compared as it is.
      {"\\cal,s=\"a'''b\"\\case,s\\ans,\"a'''b\"\\cal,r=1\\ans,\"a\"\\cal,r=r+10\\end", "1"},
      // Any closer closes any block.
      {"\\if,1\\cal,r=3\\next\\if,0\\end\\cal,r=r+1", "4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.body), c.r) << c.body;
    // Only the routine's entry block is left, so every block the body opened was closed.
    EXPECT_EQ(host_->Script().CurrentRoutine().Count(), 1) << c.body;
    EXPECT_TRUE(Errors(frames_).empty()) << c.body;
  }
}

// A \brk or \cnt deep inside blocks that run makes the lines up to its
// \next skip, however many blocks lie between; a false branch deep down skips
// only to its own \else.
TEST_F(Flow, SkippingHoldsAtDepth) {
  // Opens depth \if,1 blocks around inner, then closes each with a +1, so a body that runs through
  // adds depth to r.
  const auto nested = [](int depth, const std::string& inner) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "\\if,1";
    s += inner;
    for (int i = 0; i < depth; ++i) s += "\\cal,r=r+1\\fi";
    return s;
  };
  struct Case {
    std::string body;
    std::string r;
  };
  // Traces: 200 closers plus 1000 gives 1200. In the loop, passes 0 and 2 each add 150 while pass
  // 1 skips them, giving 300. With \brk at i==1, one pass of 150 plus 1*1000 gives 1150. A \brk at
  // the top skips everything, and only the final +5 runs.
  const Case cases[] = {
      {nested(200, "\\if,0\\cal,r=-9\\else\\cal,r=r+1000\\fi"), "1200"},
      {"\\if,0" + nested(200, "\\cal,r=-9") + "\\else\\cal,r=7\\fi", "7"},
      {"\\for,i=0,i<3,i++" + nested(150, "\\if,i==1\\cnt\\fi") + "\\next", "300"},
      {"\\for,i=0,i<3,i++" + nested(150, "\\if,i==1\\brk\\fi") + "\\next\\cal,r=r+i*1000", "1150"},
      {"\\for,i=0,i<2,i++" + nested(100, "\\brk\\if,1\\cal,r=-9\\fi") + "\\cal,r=-9\\next\\cal,r=r+5", "5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.body), c.r) << c.body.substr(0, 60);
    EXPECT_EQ(host_->Script().CurrentRoutine().Count(), 1) << c.body.substr(0, 60);
    EXPECT_TRUE(Errors(frames_).empty()) << c.body.substr(0, 60);
  }
}

TEST_F(Flow, ConditionThatFailsToEvaluateStillCloses) {
  // The condition cannot be evaluated, yet r is 1, so the branch body still ran; its \fi closed
  // the block, and the following \if,0 works as usual.
  EXPECT_EQ(Run("\\if,nosuch\\cal,r=1\\fi\\if,0\\cal,r=2\\fi"), "1");
  EXPECT_EQ(host_->Script().CurrentRoutine().Count(), 1);
  // One failure yields three lines: the unknown variable, the calculation and the \if itself.
  EXPECT_EQ(Errors(frames_), (Strings{Error("未定義の変数：") + "nosuch",
                                      Error("計算中エラーが発生しました"),
                                      Error("if：評価式が間違っています：") + "nosuch"}));
}

TEST_F(Flow, MisplacedCommandsAreReported) {
  struct Case {
    std::string body;
    std::string error;
  };
  const Case cases[] = {
      {"\\fi", "\\end : 対となる制御命令(\\if,\\for,\\swit)が見つかりません"},
      {"\\ans,1", "\\ans：対応する\\caseが見つかりません"},
      {"\\else", "\\else：対となる\\if,\\caseがみつかりません"},
      {"\\then", "\\else：\\if～\\fiの中でしか使用できません"},
      {"\\brk", "\\brkは\\for～\\nextの中でしか使用できません"},
      {"\\cnt", "\\cntは\\for～\\nextの中でしか使用できません"},
      {"\\if,1\n@@inner\n\\fi", "\\if～\\fi/\\for～\\next間にラベルを設置しないでください"},
  };
  for (const Case& c : cases) {
    Run(c.body);
    // Each misplaced command, alone in the body, gives exactly one error.
    EXPECT_EQ(Errors(frames_), (Strings{Error(c.error)})) << c.body;
  }
}

class Jumps : public Flow {};

TEST_F(Jumps, SubHandsItsParametersAndReturnsAfterItself) {
  const std::string sub = "@@f\n"
                          "\\gvar,int,c,i0,i2,i4\\gvar,str,s2,s3,s4\n"
                          "\\cal,c=ParamCount,i0=ParamInt[0],i2=ParamInt[2],i4=ParamInt[4]\n"
                          "\\cal,s2=ParamStr[2],s3=ParamStr[3],s4=ParamStr[4]\n"
                          "\\ret";
  // The empty slot after the label names no file, so the label is in this file. The five
  // parameters are 1+1, 2, an empty one, "lit" and abc. After \ret the line after the call runs
  // and sets r.
  EXPECT_EQ(Run("\\sub,@@f,,1+1,2,,\"lit\",abc\n\\cal,r=1\\clk\n" + sub), "1");
  EXPECT_TRUE(Errors(frames_).empty());
  // ParamInt evaluates: 1+1 gives 2, while an empty slot and the bare word give 0. ParamStr drops
  // the quotes and keeps the bare word as text.
  const Strings expected = {"5", "2", "0", "0", "", "lit", "abc"};
  const Strings names = {"c", "i0", "i2", "i4", "s2", "s3", "s4"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(host_->Value(names[i]), expected[i]) << names[i];
  // The routine and its parameters are gone again.
  EXPECT_EQ(host_->Script().Thread().Count(), 1);
  // ParamCount is found in no variable space once the routine has returned.
  EXPECT_EQ(host_->Script().Calculation().FindVariableSpace("ParamCount", 1), VariableSpace::None);
}

TEST_F(Jumps, RetWithALabelReturnsThroughNestedSubs) {
  // Each routine's entry block holds where it was called from: \ret,@@top
  // returns to the call made in @@top, through both routines.
  EXPECT_EQ(Run("\\sub,@@a\n\\cal,r=r+1\\clk\n"
                "@@a\n\\sub,@@b\n\\cal,r=r+100\n"
                "@@b\n\\ret,@@top"),
            "1");
  EXPECT_EQ(host_->Script().Thread().Count(), 1);
  EXPECT_TRUE(Errors(frames_).empty());
}

// The \go leaves a sub routine with an \if and a \for open, and the \jmp leaves an \if open.
// Afterwards one routine with only its entry block remains.
TEST_F(Jumps, GoAndJmpLeaveNoOpenBlocks) {
  Run("\\sub,@@a\n"
      "@@a\n\\if,1\\for\\go,@@b\\next\\fi\n"
      "@@b\n\\if,1\\jmp,@@c\\fi\n"
      "@@c\n\\cal,r=1");
  EXPECT_EQ(host_->Value("r"), "1");
  EXPECT_EQ(host_->Script().Thread().Count(), 1);
  EXPECT_EQ(host_->Script().CurrentRoutine().Count(), 1);
  EXPECT_TRUE(Errors(frames_).empty());
}

TEST_F(Jumps, FailedJumpsAreReportedAndTheScriptGoesOn) {
  EXPECT_EQ(Run("\\go,@@nowhere\n\\jmp,@@top,\"missing.s\"\n\\sub,@@x\n\\ret\n\\cal,r=7"), "7");
  // Each failed jump adds one error and the script goes on to the next line. The text ends with
  // the label, a colon and the file argument as written.
  EXPECT_EQ(Errors(frames_), (Strings{Error("\\go：ジャンプ先が見つかりません：") + "@@nowhere:",
                                      Error("\\jmp：ジャンプ先が見つかりません：") + "@@top:\"missing.s\"",
                                      Error("\\sub：不明なファイル名かラベル：") + "@@x:",
                                      Error("\\ret : 対となる\\subが見つかりません : ")}));
}

TEST(JumpsToOtherFiles, WithoutTheLabelKeepTheScriptWhereItWas) {
  struct Case {
    std::string command, error;
  };
  const Case cases[] = {
      {"\\go,@@nolabel,\"other.s\"", "\\go：ジャンプ先が見つかりません："},
      {"\\jmp,@@nolabel,\"other.s\"", "\\jmp：ジャンプ先が見つかりません："},
      {"\\sub,@@nolabel,\"other.s\"", "\\sub：不明なファイル名かラベル："},
  };
  for (const Case& c : cases) {
    // main.s calls into other.s, which lacks the label; the writes to "wrong" there would show if
    // any line of other.s ran.
    THeadlessHost host(Scripts{
        {"main.s", "@@top\n\\gvar,int,after,wrong\n\\if,1\n" + c.command + "\n\\cal,after=1\n\\fi\n\\clk"},
        {"other.s", "@@there\n\\cal,wrong=1\n\\cal,wrong=2\n\\cal,wrong=3\n\\cal,wrong=4\n\\clk\n@@last"}});
    ASSERT_TRUE(host.Start("main.s", "@@top"));
    const auto frames = host.Run(2, 16);
    // The expected text is the label alone, cut from the command's arguments, then ":" and the
    // quoted file.
    const std::string arguments = c.command.substr(c.command.find(',') + 1);
    EXPECT_EQ(Errors(frames), (Strings{Error(c.error) + arguments.substr(0, arguments.find(',')) + ":\"other.s\""}))
        << c.command;
    ASSERT_EQ(frames[0].errors.size(), 2u) << c.command;
    EXPECT_EQ(frames[0].errors[1], Sjis("[位置]:main.s @@top(4行,") + std::to_string(c.command.size()) + Sjis("桁)"))
        << c.command;
    // The error stopped the frame; the next one goes on after the jump, in the same routine and block.
    EXPECT_EQ(host.Value("after"), "1") << c.command;
    EXPECT_EQ(host.Value("wrong"), "0") << c.command;
    EXPECT_EQ(host.Value("SelfFileName"), "main.s") << c.command;
    EXPECT_EQ(host.Script().Thread().Count(), 1) << c.command;
    EXPECT_EQ(host.Script().CurrentRoutine().Count(), 1) << c.command;
    EXPECT_EQ(host.Script().Reader().GetFileName(), "main.s") << c.command;
  }
}

TEST(JumpsToOtherFiles, ToALabelOnTheLastLineEndTheScriptThere) {
  // The label is on the last line of other.s, with and without a final newline.
  for (const std::string command : {"\\go", "\\jmp", "\\sub"}) {
    for (const std::string ending : {"", "\n"}) {
      THeadlessHost host(Scripts{{"main.s", "@@top\n\\gvar,int,after\n" + command + ",@@last,\"other.s\"\n"
                                            "\\cal,after=1\n\\clk"},
                                 {"other.s", "@@there\n\\cal,after=2\n@@last" + ending}});
      ASSERT_TRUE(host.Start("main.s", "@@top"));
      const auto frames = host.Run(3, 16);
      EXPECT_EQ(Errors(frames), Strings{}) << command << ending.size();
      // No error and after still 0: the reader stays on @@last in other.s and nothing after it
      // runs, not even for \sub.
      EXPECT_EQ(host.Value("after"), "0") << command << ending.size();
      EXPECT_EQ(host.Value("SelfFileName"), "other.s") << command << ending.size();
      EXPECT_EQ(host.Script().Reader().GetLabelName(), "@@last") << command << ending.size();
    }
  }
}

TEST(RoutineDepth, RunawayRecursionIsRefusedAtTheCapAndUnwinds) {
  // @@r recurses with no base case. Each level raises depth, keeps it in its own local "mine", and
  // on the way back checks mine against depth, then lowers depth and returns.
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,int,done,depth\n\\sub,@@r\n\\cal,done=1\n\\clk\n"
                                        "@@r\n\\var,int,mine\n\\cal,depth=depth+1,mine=depth\n\\sub,@@r\n"
                                        "\\if,mine!=depth\\cal,done=-1\\fi\n\\cal,depth=depth-1\n\\ret"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  host.Watch("done");
  int most = 0;
  std::vector<test::THostFrame> frames;
  // One frame per step, so the deepest routine count reached can be read between frames; the
  // 100-frame limit stops the loop if done never becomes 1.
  for (int frame = 0; frame < 100 && host.Value("done") != "1"; ++frame) {
    const test::THostFrame result = host.Run(1, 16).front();
    most = std::max(most, host.Script().Thread().Count());
    frames.push_back(result);
  }
  EXPECT_EQ(most, TVelScript::kMaxRoutines);
  // The call past kMaxRoutines is refused with a single error, and the levels already entered
  // unwind normally.
  EXPECT_EQ(Errors(frames), (Strings{Error("\\sub：呼び出しが深すぎます：@@r:")}));
  // Each routine found its own local on the way back.
  EXPECT_EQ(host.Value("done"), "1");
  EXPECT_EQ(host.Value("depth"), "0");
  EXPECT_EQ(host.Script().Thread().Count(), 1);
  // Every level's local is gone after the return.
  EXPECT_EQ(host.Script().Calculation().GetLocalSpace().Count(), 0);
}

TEST(SelfFile, FollowsTheFileOfTheCurrentLabel) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\jmp,@@start,\"Scene\\Other.s\""},
                      {"scene\\other.s", "@@start\n\\gvar,int,r\n\\cal,r=1\\clk"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  EXPECT_EQ(host.Value("SelfFileName"), "test.s");
  host.Run(1, 16);
  EXPECT_EQ(host.Value("r"), "1");
  EXPECT_EQ(host.Value("SelfFileName"), "scene\\other.s");
  // SelfFilePath is the directory part of the file name, ending in the backslash.
  EXPECT_EQ(host.Value("SelfFilePath"), "scene\\");
}

TEST(ReadFiles, JumpsCountTheWatchedFilesTheyLoad) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\jmp,@@a,\"Scene\\A.s\"\n"},
                             {"scene\\a.s", "@@a\n\\jmp,@@b,\"b.s\""},
                             {"b.s", "@@b\n\\clk"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  // The pattern "SCENE" matches "Scene\\A.s" regardless of case; "b.s" does not match.
  host.Script().FileRecorder().AddPattern("SCENE");
  host.Run(1, 16);
  EXPECT_EQ(host.Script().ReadFileLog()->GetMaxLine("Scene\\A.s"), 1);
  // A file outside the patterns has no log entry and reads back as -1.
  EXPECT_EQ(host.Script().ReadFileLog()->GetMaxLine("b.s"), -1);
}

TEST(CommandString, SplitsOnlyWhereTheReaderWould) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,int,n\\gvar,str,s,t"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  host.Run(1, 16);
  // "ソ" ends in the byte of a backslash; quotes and braces protect theirs.
  host.Script().ExecuteCommandString(Sjis("dropped\\cal,s=\"ソ\"\\cal,t=\"a\\b\"\\scp,{x\\y}\\\\cal,n=1"));
  EXPECT_EQ(host.Value("s"), Sjis("ソ"));
  EXPECT_EQ(host.Value("t"), "a\\b");
  EXPECT_EQ(host.Script().CurrentRoutine().Scope[0], "{x\\y}");
  EXPECT_EQ(host.Value("n"), "1");
  // No error at all, so the empty piece between the doubled backslashes is skipped.
  EXPECT_FALSE(ErrorRaised);
}

TEST(Arguments, BraceLiteralsAndLabels) {
  struct Case {
    std::string text;
    std::string literal;
  };
  // Outer braces, quotes, brackets and parentheses are stripped while their contents are kept, and
  // text after the closing mark is dropped. In "x [a (b) c] y" the spaces inside the brackets also
  // go. An unclosed brace keeps what follows, and an empty or blank argument gives an empty text.
  const Case cases[] = {
      {"{abc}", "abc"},
      {"{ a b }", " a b "},
      {"{a{b}c}d", "a{b}c"},
      {"\"a b\"", "a b"},
      {"x [a (b) c] y", "a(b)c"},
      {"(a\"(\"b)", "a\"(\"b"},
      {"{a", "a"},
      {"", ""},
      {"  ", ""},
      // The second byte of "マ" is the byte of a closing brace.
      {Sjis("{マ}"), Sjis("マ")},
  };
  for (const Case& c : cases) EXPECT_EQ(TVelScript::ParseBraceLiteral(c.text), c.literal) << c.text;

  THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,str,s\\cal,s=\"@@from\""}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  host.Run(1, 16);
  TVelScript& script = host.Script();
  // A literal @@ label passes through; any other word is read as a variable holding the label.
  EXPECT_EQ(script.ArgumentLabel("@@x"), "@@x");
  EXPECT_EQ(script.ArgumentLabel("s"), "@@from");
  // Braces take the text as written; otherwise the argument is evaluated.
  EXPECT_EQ(script.ArgumentText("{s}"), "s");
  EXPECT_EQ(script.ArgumentText("s"), "@@from");
}

TEST(NestedCommands, ACommandRunInsideAnotherLeavesItsArgumentsAlone) {
  TScriptCommandSet commands = test::MinimalCommands();
  const TGeneralCommandHandler minimal = commands.General;
  Strings outer;
  Strings inner;
  commands.General = [&](TVelScript& script, int32_t code, TArgumentList& arguments) {
    if (code == CommandCodeOf("out")) {
      // The inner command runs before the outer handler copies its own arguments.
      script.ExecuteCommand("\\in," + std::string(40, 'y') + ",z");
      // The outer arguments are read after the inner run and still hold their own three values.
      outer.assign(arguments.begin(), arguments.begin() + 3);
      return true;
    }
    if (code == CommandCodeOf("in")) {
      inner.assign(arguments.begin(), arguments.begin() + 4);
      return true;
    }
    return minimal(script, code, arguments);
  };
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\out," + std::string(30, 'x') + ",second\n\\clk"}}, commands);
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  host.Run(1, 16);
  EXPECT_EQ(outer, (Strings{"\\out", std::string(30, 'x'), "second"}));
  // The fourth slot of \in, past its given arguments, reads as empty.
  EXPECT_EQ(inner, (Strings{"\\in", std::string(40, 'y'), "z", ""}));
}

TEST(EventSub, RunsAKnownLabelWithItsNote) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\clk\n@@event\n\\ret"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  TVelScript& script = host.Script();
  // A label that is not there cannot be called: the caller keeps its note.
  EXPECT_FALSE(script.CallEventSub("@@missing", "n"));
  EXPECT_EQ(script.CurrentRoutine().EventNote, "");
  EXPECT_EQ(script.Thread().Count(), 1);
  EXPECT_TRUE(script.CallEventSub("@@event", "note"));
  ASSERT_EQ(script.Thread().Count(), 2);
  EXPECT_EQ(script.CurrentRoutine().EventNote, "note");
  // The new routine's entry block holds the label it was called from.
  EXPECT_EQ(script.CurrentRoutine().Block(0)->Label, "@@top");
}

} // namespace
} // namespace vel
