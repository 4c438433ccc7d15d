/*
 * Exercises the general commands with a fixture of its own. Host destroys any earlier host and
 * builds a new THeadlessHost that runs test.s from @@top, with the standard command set and a
 * backlog; the regular-expression library is loaded once for the whole suite. Run converts each
 * UTF-8 line to Shift JIS and executes it. NewErrors returns the "[ERROR]" lines logged since its
 * last call, by remembering how many log lines it has seen. The tests cover variables, scopes,
 * swaps, wait states and auto-mode timing, text functions, the text budget, existence queries, a
 * system script reaching its host and the predeclared system variables.
 */
#include "base/error_log.h"
#include "base/system_data.h"
#include "objects/object_manager.h"
#include "objects/text_objects.h"
#include "platform/sjis.h"
#include "script/commands/install_commands.h"
#include "script/commands/log_backlog.h"
#include "script/reader/regex_binding.h"
#include "support/headless_host.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::THeadlessHost;
using Strings = std::vector<std::string>;
using Scripts = std::map<std::string, std::string>;

class GeneralCommands : public testing::Test {
protected:
  // Loaded once for the suite, since the "b" regular-expression commands below need it.
  static void SetUpTestSuite() { ASSERT_TRUE(LoadBregExpDLL("DLL\\BREGEXP.dll")); }
  static void TearDownTestSuite() { FreeBregExpDLL(); }

  // A host running "test.s" from "@@top" with the standard commands.
  THeadlessHost& Host(const std::string& body = "\\clk\n") {
    // The old host goes before the new one is built, so two hosts never exist together.
    host_.reset();
    TScriptCommandSet commands;
    InstallStandardCommands(commands);
    host_ = std::make_unique<THeadlessHost>(Scripts{{"test.s", "@@top\n" + body}}, std::move(commands));
    host_->Script().SetBacklog(std::make_unique<TLogDataBacklog>());
    EXPECT_TRUE(host_->Start("test.s", "@@top"));
    // Errors logged while starting are not reported by NewErrors.
    seenErrors_ = ErrorLogLines().size();
    return *host_;
  }

  // Runs command lines (written in UTF-8) one by one.
  void Run(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) {
      host_->Script().ExecuteCommand(Sjis(line));
      // ErrorRaised is cleared after each line, so every line starts with the flag down.
      ErrorRaised = false;
    }
  }

  std::string Value(const std::string& expression) { return host_->Value(Sjis(expression)); }

  // The error lines logged since the last call, without their position lines.
  Strings NewErrors() {
    Strings errors;
    const auto& lines = ErrorLogLines();
    for (size_t i = seenErrors_; i < lines.size(); ++i)
      if (lines[i].rfind("[ERROR]", 0) == 0) errors.push_back(lines[i]);
    seenErrors_ = lines.size();
    return errors;
  }

  static std::string Error(const std::string& utf8) { return "[ERROR]:" + Sjis(utf8); }

  std::unique_ptr<THeadlessHost> host_;
  size_t seenErrors_ = 0;
};

TEST_F(GeneralCommands, DeclareAssignResetAndDeleteVariables) {
  Host();
  Run({"\\var,int,a,b[3]", "\\gvar,str,g", "\\svar,int,s", "\\cal,a = 5,b[2] = a * 2,g = \"x\",s = 9"});
  EXPECT_EQ(Value("b[2]"), "10");
  EXPECT_EQ(Value("g + s"), "x9");
  // "init" resets b to zeros and "del" removes a, so "vexs" answers 0 for a and 1 for the global
  // g.
  Run({"\\init,b", "\\del,a", "\\vexs,\"a\""});
  EXPECT_EQ(Value("b[2]"), "0");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
  Run({"\\vexs,\"g\""});
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  EXPECT_EQ(NewErrors(), Strings{});

  Run({"\\cal,1 +"});
  const Strings errors = NewErrors();
  ASSERT_FALSE(errors.empty());
  // A malformed expression logs the calculation error with its text; only the last error line is
  // compared.
  EXPECT_EQ(errors.back(), Error("計算に失敗しました：1 +"));
}

TEST_F(GeneralCommands, ScopeSendsObjectCommandsToEveryObjectInIt) {
  Host();
  // Both the system object and the read-file log take "lk".
  Run({"\\scp,sys,flog", "\\lk,1"});
  EXPECT_EQ(host_->Script().State().LockWord, 1);
  EXPECT_TRUE(host_->Script().FileRecorder().Suspended());
  // Only the system object takes "in"; the read-file log reports it.
  Run({"\\in,3"});
  EXPECT_EQ(host_->Script().State().InputMask, 3);
  EXPECT_EQ(NewErrors(), Strings{Error("未定義の命令：\\in,3")});

  // A non-object entry is refused. The object before it stays in the scope, and nothing is stored
  // after it.
  Run({"\\scp,sys,1"});
  EXPECT_EQ(NewErrors(), Strings{Error("オブジェクト型以外の変数はスコープ出来ません：1")});
  EXPECT_EQ(host_->Script().CurrentRoutine().Scope[0], "sys");
  EXPECT_EQ(host_->Script().CurrentRoutine().Scope[1], "");
}

TEST_F(GeneralCommands, ScopeKeepsSixteenObjectsAndReportsTheRest) {
  Host();
  std::string line = "\\scp";
  // The 17 entries are snd[0] to snd[15] and then snd[0] again. The seventeenth is refused and
  // named in the error, and entries are stored as the name and index joined by a comma.
  for (int i = 0; i < 17; ++i) line += ",snd[" + std::to_string(i % 16) + "]";
  Run({line});
  const TScriptRoutine& routine = host_->Script().CurrentRoutine();
  EXPECT_EQ(routine.Scope[15], "snd,15");
  EXPECT_EQ(NewErrors(), Strings{Error("スコープに指定できるオブジェクトは16個までです：snd[0]")});
}

TEST_F(GeneralCommands, SwapExchangesValuesOrObjectContents) {
  Host();
  Run({"\\gvar,int,i1,i2", "\\gvar,str,s1", "\\cal,i1 = 1,i2 = 2,s1 = \"t\"", "\\swap,i1,i2"});
  EXPECT_EQ(Value("i1 * 10 + i2"), "21");
  Run({"\\swap,i1,s1"});
  EXPECT_EQ(NewErrors(), Strings{Error("型が異なります:i1")});

  Run({"\\gvar,list,l1,l2"});
  auto& objects = host_->Script().Objects();
  // Global lists are found under "0_" plus the name, followed by ",0" for the single element.
  auto* first = dynamic_cast<TVelObjectDataStringList*>(objects.Find("0_l1,0"));
  auto* second = dynamic_cast<TVelObjectDataStringList*>(objects.Find("0_l2,0"));
  ASSERT_TRUE(first && second);
  first->Lines() = {"a"};
  // Swapping lists exchanges their contents, so the pointers taken before now show each other's
  // lines.
  Run({"\\swap,l1,l2"});
  EXPECT_TRUE(first->Lines().empty());
  EXPECT_EQ(second->Lines(), Strings{"a"});
  // A list and the system object cannot be swapped.
  Run({"\\swap,l1,sys"});
  EXPECT_EQ(NewErrors(), Strings{Error("オブジェクトのスワップに失敗しました:l1/sys")});
}

TEST_F(GeneralCommands, WaitCommandsSetTheRoutineWaitState) {
  Host();
  const int32_t savedClickTime = SystemConfig.AutoPlayClickTime;
  SystemConfig.AutoPlayClickTime = 700;
  struct Case {
    std::string line;
    ScriptWaitState state;
    int32_t counter, counter2;
    std::string label;
    int32_t channel;
  };
  // Each row gives the line, wait state, Counter, Counter2, click label and sound channel. A click
  // wait without a time sets Counter to -1; "clk,50,20,@@next" sets 50, 20 and the label;
  // "sndt,99,1500,@@cue" stores channel 99 as 15 and the position 1500.
  const Case cases[] = {
      {"\\wait,0", ScriptWaitState::Run, 0, 0, "", 0},
      {"\\wait,100", ScriptWaitState::Wait, 100, 0, "", 0},
      {"\\clk", ScriptWaitState::ClickWait, -1, -1, "", 0},
      {"\\clk,50,20,@@next", ScriptWaitState::ClickWait, 50, 20, "@@next", 0},
      {"\\time,500,,@@late", ScriptWaitState::TimeWait, 500, 0, "@@late", 0},
      {"\\sndt,99,1500,@@cue", ScriptWaitState::SoundPositionWait, 1500, 0, "@@cue", 15},
      {"\\wav,3", ScriptWaitState::WaveWait, 0, 0, "", 3},
      {"\\msg", ScriptWaitState::MessageWait, 0, 0, "", 0},
      {"\\btn", ScriptWaitState::ButtonWait, -1, 0, "", 0},
      {"\\btn,300", ScriptWaitState::ButtonWait, 300, 0, "", 0},
      {"\\stop,@@event,0", ScriptWaitState::Stop, -1, -1, "", 0},
      {"\\stop,@@event,100,20", ScriptWaitState::Stop, 100, 20, "", 0},
  };
  for (const Case& c : cases) {
    TScriptRoutine& routine = host_->Script().CurrentRoutine();
    // The routine and the auto-advance timer are cleared per case, so each line is measured from
    // the same start.
    routine.WaitState = ScriptWaitState::Run;
    routine.Counter = routine.Counter2 = routine.SoundChannel = 0;
    routine.ClickLabel.clear();
    TVelScript::AutoAdvanceTimer() = 0;
    Run({c.line});
    EXPECT_EQ(routine.WaitState, c.state) << c.line;
    EXPECT_EQ(routine.Counter, c.counter) << c.line;
    EXPECT_EQ(routine.Counter2, c.counter2) << c.line;
    EXPECT_EQ(routine.ClickLabel, c.label) << c.line;
    EXPECT_EQ(routine.SoundChannel, c.channel) << c.line;
    // Only a click wait without a time lengthens the auto-advance time.
    EXPECT_EQ(TVelScript::AutoAdvanceTimer(), c.line == "\\clk" ? 700 : 0) << c.line;
  }
  // A stop line leaves its event label on the routine.
  EXPECT_EQ(host_->Script().CurrentRoutine().EventLabel, "@@event");
  EXPECT_EQ(NewErrors(), Strings{});
  // Restored by hand; a failed EXPECT does not leave the test early, so this still runs.
  SystemConfig.AutoPlayClickTime = savedClickTime;
}

TEST_F(GeneralCommands, ZeroWaitRunsOnAndDrawPausesOneFrame) {
  THeadlessHost& host = Host("\\gvar,int,a\n\\wait,0\n\\cal,a = 1\n\\draw\n\\cal,a = 2\n\\clk\n");
  host.Watch("a");
  const auto frames = host.Run(3, 16);
  // "wait,0" runs on within frame 0, and "draw" holds the lines for a whole frame: a stays 1
  // through frame 1 and becomes 2 in frame 2.
  EXPECT_EQ(frames[0].variables.at("a"), "1");
  EXPECT_EQ(frames[1].variables.at("a"), "1");
  EXPECT_EQ(frames[2].variables.at("a"), "2");
  EXPECT_EQ(frames[2].waitState, ScriptWaitState::ClickWait);
}

TEST_F(GeneralCommands, ClickWaitWithoutTimeLastsTheAutoAdvanceTimeInAutoMode) {
  const int32_t savedClickTime = SystemConfig.AutoPlayClickTime;
  SystemConfig.AutoPlayClickTime = 100;
  // "p,2" in the system scope puts input into auto mode, as the test of early-ended waits also
  // checks.
  THeadlessHost& host = Host("\\gvar,int,done\n\\scp,sys\n\\lk,0\n\\p,2\n\\clk\n\\cal,done = 1\n\\clk\n");
  host.Watch("done");
  const auto frames = host.Run(12, 16);
  int doneAt = -1;
  for (const auto& frame : frames)
    if (doneAt < 0 && frame.variables.at("done") == "1") doneAt = frame.index;
  // The wait began in frame 0 with 100 ms on the timer, which frames of 16 ms
  // use up in the seventh; the click of the auto mode comes in the frame after.
  EXPECT_EQ(doneAt, 8);
  SystemConfig.AutoPlayClickTime = savedClickTime;
}

TEST_F(GeneralCommands, TheLargestTimesSaturateInsteadOfOverflowing) {
  const int32_t savedClickTime = SystemConfig.AutoPlayClickTime;
  SystemConfig.AutoPlayClickTime = 96;
  constexpr int32_t kMax = 2147483647;
  {
    // The click hands the frame all the time the wait had left: the frame
    // counts the most time there is, which empties the auto-advance timer.
    THeadlessHost& host = Host("\\clk,0,2147483647\n\\wait,100\n\\clk\n");
    host.ClickAt(1, 10, 10);
    host.Run(2, 16);
    EXPECT_EQ(host.Script().CurrentRoutine().WaitState, ScriptWaitState::Wait);
    EXPECT_EQ(host.Script().CurrentRoutine().Counter, 100);
    EXPECT_EQ(TVelScript::AutoAdvanceTimer(), 0);
  }
  {
    // Setting the auto-advance time to the largest int keeps it there, and "?ap" answers it.
    THeadlessHost& host = Host("\\scp,sys\n\\ap,2147483647\n\\clk\n");
    host.Run(1, 16);
    EXPECT_EQ(TVelScript::AutoAdvanceTimer(), kMax);
    Run({"\\?ap"});
    EXPECT_EQ(Value("ResultInt[0]"), std::to_string(kMax));
  }
  SystemConfig.AutoPlayClickTime = savedClickTime;
}

TEST_F(GeneralCommands, WaitsEndedEarlyLeaveNoTimeThatStallsAutoMode) {
  struct Case {
    std::string wait;
    int firstAdvance;  // the frame of the first page turn of the auto mode
  };
  const Case cases[] = {
      // 400 ms of the button wait, 16 ms less by the click in frame 2, are
      // left; frames count them down, so auto mode turns pages from frame 26.
      {"\\btn,400", 26},
      // The time wait holds a clock reading, not time left: nothing stays.
      {"\\time,100000,,@@next\n@@next", 4},
  };
  for (const Case& c : cases) {
    // The script takes sys, sets lk 0, runs the wait under test, switches to auto mode with "p,2"
    // and ends in a message wait.
    THeadlessHost& host = Host("\\scp,sys\n\\lk,0\n" + c.wait + "\n\\p,2\n\\msg\n");
    // The button spanning 100,100 to 200,150 receives the click at 120,120 queued for frame 2.
    host.AddButton(ObjectKind::Button, "yes", 100, 100, 200, 150);
    auto face = std::make_unique<test::THostButtonFace>(0, 0, 10, 10);
    const test::THostButtonFace& window = *face;
    host.Script().Objects().Add(std::make_unique<TVelObjectDataMessage>("window", std::move(face)));
    // The window is given the status value 2 in the host's widgets.
    host.Widgets().messageStatus["window"] = 2;
    host.ClickAt(2, 120, 120);
    const auto frames = host.Run(c.firstAdvance, 16);
    EXPECT_EQ(frames[2].waitState, ScriptWaitState::MessageWait) << c.wait;
    EXPECT_EQ(window.advances, 0) << c.wait;
    // Four more frames give four page turns, one per frame.
    host.Run(4, 16);
    EXPECT_EQ(window.advances, 4) << c.wait;
    EXPECT_EQ(host.Script().InputMode(), ScriptInputMode::Auto) << c.wait;
  }
}

TEST_F(GeneralCommands, StopWithoutLabelAfterPlayReArmsTheStop) {
  THeadlessHost& host = Host(
      "\\gvar,int,n,after\n\\stop,@@event,0\n\\cal,after = 1\n\\clk\n"
      "@@event\n\\cal,n = n + 1\n\\if,n == 2\n\\play\n\\stop\n\\fi\n\\if,n == 5\n\\play\n\\fi\n\\ret\n");
  host.Watch("n");
  host.Watch("after");
  // The stop sends each frame to @@event. After "play" at n = 2, a bare "stop" arms the stop
  // again, and the "play" at n = 5 lets the main lines run on.
  const auto frames = host.Run(9, 16);
  // The event runs once a frame from frame 1; \play at n = 2 was undone by \stop.
  EXPECT_EQ(frames[2].variables.at("n"), "2");
  EXPECT_EQ(frames[2].variables.at("after"), "0");
  EXPECT_EQ(frames[4].variables.at("after"), "0");
  EXPECT_EQ(frames[5].variables.at("n"), "5");
  EXPECT_EQ(frames[5].variables.at("after"), "1");
  // n stays at 5 after that play, so the event no longer runs.
  EXPECT_EQ(frames[8].variables.at("n"), "5");
  EXPECT_EQ(host.Value("ResultStopInt"), "-1");
  for (const auto& frame : frames) EXPECT_EQ(frame.errors, Strings{}) << frame.index;
}

TEST_F(GeneralCommands, TextFunctionsAnswerInTheResults) {
  Host();
  struct Case {
    std::string line, result, value;
  };
  // len and hlen count characters and bytes. pos and hpos answer a 1-based character or byte
  // position, matching without case, and 0 for an empty search; "c" in "あいC" is at byte 5, after
  // the four bytes of あい. copy and cpy take a 1-based start and a length; a start of 0 gives the
  // first characters, and a start past the end gives nothing. hcpy does the same in bytes. fmt
  // takes pairs of format and value, and an empty format adds nothing.
  const Case cases[] = {
      {"\\len,\"あいa\"", "ResultInt[0]", "3"},
      {"\\hlen,\"あいa\"", "ResultInt[0]", "5"},
      {"\\pos,\"ABあCd\",\"cD\"", "ResultInt[0]", "4"},
      {"\\pos,\"abc\",\"\"", "ResultInt[0]", "0"},
      {"\\hpos,\"あいC\",\"c\"", "ResultInt[0]", "5"},
      {"\\copy,\"あいうえ\",2,2", "ResultStr[0]", "いう"},
      {"\\cpy,\"abc\",0,2", "ResultStr[0]", "ab"},
      {"\\copy,\"abc\",5,2", "ResultStr[0]", ""},
      {"\\hcpy,\"aあい\",2,2", "ResultStr[0]", "あ"},
      {"\\hcpy,\"aあい\",0,3", "ResultStr[0]", "aあ"},
      {"\\hcpy,\"aあい\",6,3", "ResultStr[0]", ""},
      {"\\hcpy,\"abcd\",2,2", "ResultStr[0]", "bc"},
      {"\\rep,\"a-b-c\",\"-\",\"+=\"", "ResultStr[0]", "a+=b+=c"},
      {"\\trim,\"  x y  \"", "ResultStr[0]", "x y"},
      {"\\upc,\"abcあ\"", "ResultStr[0]", "ABCあ"},
      {"\\lowc,\"ABCあ\"", "ResultStr[0]", "abcあ"},
      {"\\zenc,\"ｱ1\"", "ResultStr[0]", "ア１"},
      {"\\hanc,\"ガ１\"", "ResultStr[0]", "ｶﾞ1"},
      {"\\fmt,\"HP:%d\",42,\"/%.3d\",7", "ResultStr[0]", "HP:42/007"},
      {"\\fmt,\"ok\",0,\"\",1", "ResultStr[0]", "ok"},
      {"\\fmt,\"[%-4s]\",\"ab\"", "ResultStr[0]", "[ab  ]"},
  };
  for (const Case& c : cases) {
    Run({c.line});
    EXPECT_EQ(Value(c.result), Sjis(c.value)) << c.line;
  }
  // hcpy counts bytes, and so may cut a two-byte character.
  Run({"\\hcpy,\"あいう\",1,3"});
  EXPECT_EQ(Value("ResultStr[0]"), Sjis("あいう").substr(0, 3));
  Run({"\\hcpy,\"aあb\",2,1"});
  EXPECT_EQ(Value("ResultStr[0]"), Sjis("あ").substr(0, 1));
  EXPECT_EQ(NewErrors(), Strings{});
}

TEST_F(GeneralCommands, AFormatThatDoesNotFitItsValueAddsNothingAndIsLogged) {
  Host();
  struct Case {
    std::string line, result, format;
  };
  // Each failed pair adds nothing, but the pairs after it still run: "%d:%d:%d:%d" with one value
  // fails, then "!" with 0 gives "!". A text for %d, an int for %s, a missing value, the "%1:d"
  // form and an unknown conversion each fail.
  const Case cases[] = {
      {"\\fmt,\"%d:%d:%d:%d\",5,\"!\",0", "!", "%d:%d:%d:%d"},
      {"\\fmt,\"%d\",\"text\",\"ok\",0", "ok", "%d"},
      {"\\fmt,\"%s\",7", "", "%s"},
      {"\\fmt,\"HP:%d\"", "", "HP:%d"},
      {"\\fmt,\"%1:d\",7", "", "%1:d"},
      {"\\fmt,\"%q\",7", "", "%q"},
  };
  for (const Case& c : cases) {
    Run({c.line});
    EXPECT_EQ(Value("ResultStr[0]"), c.result) << c.line;
    EXPECT_EQ(NewErrors(), Strings{"[ERROR]:\\fmt: the format does not fit its value: " + c.format}) << c.line;
  }
}

TEST_F(GeneralCommands, DivideAndRegularExpressionsFillTheResultLists) {
  Host();
  // Empty pieces count: "a,b,,c" gives 4 pieces, the third one empty.
  Run({"\\div,\"a,b,,c\",\",\",0"});
  EXPECT_EQ(Value("ResultInt[0]"), "4");
  EXPECT_EQ(Value("ResultStr[1] + ResultStr[3]"), "bc");
  // With 3 as the last argument, dividing "a" answers a count of 3.
  Run({"\\div,\"a\",\",\",3"});
  EXPECT_EQ(Value("ResultInt[0]"), "3");

  Run({"\\bmat,{m/(\\d+)-(\\d+)/},\"tel 12-34\""});
  // The count includes the whole match along with its two groups.
  EXPECT_EQ(Value("ResultInt[0]"), "3");
  EXPECT_EQ(Value("ResultStr[0] + \"|\" + ResultStr[1] + \"|\" + ResultStr[2]"), "12-34|12|34");
  Run({"\\bspl,{/,/},\"x,y,z\""});
  EXPECT_EQ(Value("ResultInt[0]"), "3");
  EXPECT_EQ(Value("ResultStr[2]"), "z");
  Run({"\\bsub,{s/a/b/g},\"banana\""});
  EXPECT_EQ(Value("ResultStr[0]"), "bbnbnb");
  Run({"\\btra,{tr/a-c/A-C/},\"abcd\""});
  EXPECT_EQ(Value("ResultStr[0]"), "ABCd");
  // A query clears what an earlier one left.
  Run({"\\len,\"xy\""});
  EXPECT_EQ(Value("ResultStr[2]"), "");
  EXPECT_EQ(NewErrors(), Strings{});
}

// Commands that make a text larger than their arguments refuse one past the
// script-text budget before they make it: the refusal is logged with the
// command's word and "ResultStr"[0] is left empty.
TEST_F(GeneralCommands, TextsPastTheScriptTextBudgetAreRefusedWithTheCommandsError) {
  Host();
  // x: 2 KiB of "x"; y: 2 KiB of "y"; m: 1 MiB of "x"; f: "%0:s" 1024 times.
  Run({"\\var,str,x,y,m,f,p", "\\cal,x=\"x\",y=\"y\",f=\"%0:s\"", "\\var,list,l"});
  // Eleven doublings make x and y 2048 characters each, and ten make f 1024 copies of the format.
  // Nine more on m, which starts as x, make 2048 × 512 = 1048576.
  for (int i = 0; i < 11; ++i) Run({"\\cal,x=x+x,y=y+y"});
  for (int i = 0; i < 10; ++i) Run({"\\cal,f=f+f"});
  // p substitutes 2 KiB of y for each x.
  Run({"\\cal,m=x", "\\cal,p=\"s/x/\"+y+\"/g\""});
  for (int i = 0; i < 9; ++i) Run({"\\cal,m=m+m"});
  ASSERT_EQ(Value("m").size(), size_t(1) << 20);
  struct Case {
    std::string line, word;
  };
  const Case cases[] = {
      {"\\rep,x,\"x\",y", "rep"},                 // 4 MiB from 2 KiB
      {"\\rep,m,\"x\",y", "rep"},                 // 2 GiB from 1 MiB
      {"\\bsub,p,x", "bsub"},                      // 4 MiB
      {"\\btra,{tr/x/あ/},m", "btra"},              // 2 MiB
      {"\\bsub,{tr/x/あ/},m", "bsub"},
      {"\\zenc,m", "zenc"},                        // 2 MiB
      {"\\fmt,f,x", "fmt"},                        // 2 MiB from one value
      {"\\fmt,\"%s\",m,\"%s\",x", "fmt"},           // 1 MiB + 2 KiB
      {"\\scp,l\\c,1048576\\txt,y", "txt"},         // 2 GiB of separators
  };
  for (const Case& c : cases) {
    // "before" is planted, so the empty result shows that the refusal cleared it.
    Run({"\\cal,ResultStr[0]=\"before\""});
    // ExecuteCommandString is needed for the last case, which puts three commands on one line.
    host_->Script().ExecuteCommandString(Sjis(c.line));
    ErrorRaised = false;
    EXPECT_EQ(NewErrors(), Strings{Error("\\" + c.word + ": the text it makes is over the memory budget")}) << c.line;
    EXPECT_EQ(Value("ResultStr[0]"), "") << c.line;
  }
  // Up to the budget, they answer.
  Run({"\\rep,m,\"x\",\"z\"", "\\hlen,ResultStr[0]"});
  EXPECT_EQ(Value("ResultInt[0]"), "1048576");
  EXPECT_EQ(NewErrors(), Strings{});
}

TEST_F(GeneralCommands, ExistenceTestsAndObjectLookup) {
  Host();
  struct Case {
    std::string line, value;
  };
  // Label lookup ignores case, and the predeclared _lkSkip counts as a variable.
  const Case cases[] = {
      {"\\fexs,\"test.s\"", "1"},
      {"\\fexs,\"missing.s\"", "0"},
      {"\\lexs,@@top", "1"},
      {"\\lexs,@@TOP", "1"},
      {"\\lexs,@@nowhere", "0"},
      {"\\vexs,\"_lkSkip\"", "1"},
  };
  for (const Case& c : cases) {
    Run({c.line});
    EXPECT_EQ(Value("ResultInt[0]"), c.value) << c.line;
  }
  Run({"\\gvar,list,names[2]", "\\fobj,\"names[1]\""});
  // A list element is found under its stored object name; a name that is not an object answers an
  // empty object.
  EXPECT_EQ(Value("ResultObj[0]"), "0_names,1");
  Run({"\\fobj,\"_lkSkip\""});
  EXPECT_EQ(Value("ResultObj[0]"), "");
  EXPECT_EQ(NewErrors(), Strings{});
}

TEST_F(GeneralCommands, SystemScriptReachesItsHost) {
  Host();
  TVelScript& game = host_->Script();
  Run({"\\gvar,int,shared", "\\cal,shared = 7"});

  // A second script whose environment names the game script as its host. "vget" evaluates in the
  // host and stores in its own variable (7 × 2 = 14); "vset" evaluates in its own script and
  // stores in the host (14 + 1 = 15).
  TVelScript system;
  InstallStandardCommands(system.Commands());
  TScriptEnvironment environment;
  environment.Host = &game;
  ASSERT_TRUE(system.Initialize(environment));
  system.ExecuteCommand("\\gvar,int,mine");
  system.ExecuteCommand("\\vget,mine,shared * 2");
  EXPECT_EQ(system.Evaluate("mine").integer, 14);
  system.ExecuteCommand("\\vset,shared,mine + 1");
  EXPECT_EQ(game.Evaluate("shared").integer, 15);

  // "thrd" asks for the game script at a label when given 0, and for a custom run when given 1.
  system.ExecuteCommand("\\thrd,0,@@back");
  EXPECT_EQ(system.SystemRequest(), ScriptRequest::GameScript);
  EXPECT_EQ(system.RequestLabel(), "@@back");
  system.ExecuteCommand("\\thrd,1,@@menu");
  EXPECT_EQ(system.SystemRequest(), ScriptRequest::Custom);

  // With the use-host flag the system object works on the host's state.
  system.ExecuteCommand("\\srct,1");
  system.ExecuteCommand("\\scp,sys");
  system.ExecuteCommand("\\run,500");
  EXPECT_EQ(game.State().LineBudget, 500);
  EXPECT_EQ(system.State().LineBudget, TVelScript::kDefaultLineBudget);
  EXPECT_EQ(NewErrors(), Strings{});
}

TEST_F(GeneralCommands, SystemVariablesExistFromTheStartAndAgainAfterAReset) {
  Host();
  struct Case {
    std::string expression, value;
  };
  // Object variables name their objects ("snd,15" for snd[15]). The others hold fixed numbers and
  // save-file names, and NULL is empty.
  const Case cases[] = {
      {"sys", "sys"},
      {"llog", "llog"},
      {"snd[15]", "snd,15"},
      {"dsnd[14]", "dsnd,14"},
      {"_lkMenu", "512"},
      {"_lkMinimize", "2048"},
      {"_stSE", "2"},
      {"_QuickSaveFilename", "QuickSaveData.svd"},
      {"_SelectSaveFilename", "SelectSaveData.svd"},
      {"NULL", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.expression), c.value) << c.expression;
  auto& objects = host_->Script().Objects();
  ASSERT_NE(objects.Find("llog"), nullptr);
  EXPECT_EQ(objects.Find("llog")->Kind(), ObjectKind::SkipLog);
  EXPECT_EQ(objects.Find("snd,3")->Kind(), ObjectKind::Sound);

  // A script changes them; a reset declares them again, with their values,
  // without doubling anything.
  Run({"\\cal,_lkMenu=0,_stSE=7,_QuickSaveFilename=\"x.svd\",_SelectSaveFilename=\"\",snd[15]=sys,NULL=sys,sys=NIL"});
  ASSERT_EQ(Value("_lkMenu"), "0");
  ASSERT_EQ(Value("snd[15]"), "sys");
  ASSERT_EQ(Value("NULL"), "sys");
  const int count = objects.Count();
  host_->Script().Reset();
  for (const Case& c : cases) EXPECT_EQ(Value(c.expression), c.value) << c.expression;
  EXPECT_EQ(objects.Count(), count);
  EXPECT_EQ(NewErrors(), Strings{});
}

} // namespace
} // namespace vel
