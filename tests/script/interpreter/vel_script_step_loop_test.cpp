/*
 * Drives a headless host frame by frame to pin down how the script step loop spends each frame. It
 * covers the per-frame line budget, paused lines and skipped frame time, how each wait state
 * counts down or ends, auto mode, run-to-position and what DrawScene draws. Each test builds
 * scripts from in-memory text, starts at a label, watches variables and calls Run(count, 16). It
 * then compares the returned frames' index, variables, waitState and linesRun with values traced
 * from 16 ms frames. Between runs the tests often set routine fields such as WaitState and Counter
 * directly, to enter a wait that no script line asked for.
 */
#include "base/error_log.h"
#include "base/system_data.h"
#include "script/interpreter/vel_script.h"
#include "support/headless_host.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::THeadlessHost;
using test::THostFrame;
using Scripts = std::map<std::string, std::string>;
using W = ScriptWaitState;

// Each line adds one to x, so once all of them have run x equals count, and the value of x shows
// how far a frame got.
std::string Assignments(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "\\cal,x=x+1\n";
  return lines;
}

// The first frame of a run whose watched expression has the value, -1 when none.
int FirstFrame(const std::vector<THostFrame>& frames, const std::string& expression, const std::string& value) {
  for (const THostFrame& frame : frames) {
    // Answers the frame's absolute index, not its position in the vector, so callers whose runs
    // follow earlier frames must subtract frames[0].index.
    if (frame.variables.at(expression) == value) return frame.index;
  }
  return -1;
}

TEST(StepLoop, LineBudgetBoundsEachFrame) {
  const Scripts scripts = {{"test.s", "@@top\n\\gvar,int,x\n" + Assignments(5000) + "@@end\n\\clk"}};
  {
    THeadlessHost host(scripts);
    ASSERT_TRUE(host.Start("test.s", "@@top"));
    host.Watch("x");
    const auto frames = host.Run(3, 16);
    // The expectations imply a budget of 2048 lines. Frame 0 spends one on \gvar and 2047 on
    // assignments, frame 1 adds 2048 to reach 4095, and frame 2 finishes the last 905 and stops at
    // the \clk.
    EXPECT_EQ(frames[0].variables.at("x"), "2047");
    EXPECT_EQ(frames[1].variables.at("x"), "4095");
    EXPECT_EQ(frames[2].variables.at("x"), "5000");
    EXPECT_EQ(frames[2].waitState, W::ClickWait);
  }
  {
    // Fast-forwarding up to the end runs them all in one frame.
    THeadlessHost host(scripts);
    ASSERT_TRUE(host.Start("test.s", "@@top"));
    // The run is requested before any frame runs, so the very first frame reaches @@end, and
    // Active being false afterwards shows that the run ended itself there.
    host.Script().BeginRunToPosition("test.s", "@@end", 0, false);
    host.Watch("x");
    const auto frames = host.Run(1, 16);
    EXPECT_EQ(frames[0].variables.at("x"), "5000");
    EXPECT_FALSE(host.Script().RunToPosition().Active);
  }
}

TEST(StepLoop, SkipFrameTimeAndPauseLinesActOnTheNextFrameOnly) {
  TScriptCommandSet commands = test::MinimalCommands();
  TGeneralCommandHandler minimal = commands.General;
  // Only the draw code is replaced: it pauses the line loop and reports the command handled, while
  // every other code still goes to the minimal handler.
  commands.General = [minimal](TVelScript& script, int32_t code, TArgumentList& arguments) {
    if (code != CommandCodeOf("draw")) return minimal(script, code, arguments);
    script.PauseLines();
    return true;
  };
  // The draw sits between two assignments on one line, so x stays 1 in the frame that pauses. The
  // 9000 assignments after it leave enough work to fill whole frames.
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,int,x\n\\wait,100\n\\cal,x=1\\draw\\cal,x=2\n" +
                                            Assignments(9000) + "\\clk"}},
                     commands);
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  TVelScript& script = host.Script();
  host.Run(1, 16);
  // The frame that reached \wait only set the counter, without counting it down.
  ASSERT_EQ(script.CurrentRoutine().Counter, 100);

  // The next frame leaves the counter at 100, and the frame after takes the usual 16 ms, giving
  // 84.
  script.SkipFrameTime();
  host.Run(1, 16);
  EXPECT_EQ(script.CurrentRoutine().Counter, 100);
  host.Run(1, 16);
  EXPECT_EQ(script.CurrentRoutine().Counter, 84);

  // A pause from a command stops the frame's lines after it and the next frame's.
  host.Watch("x");
  const auto frames = host.Run(10, 16);
  const int paused = FirstFrame(frames, "x", "1");
  ASSERT_GE(paused, 0);
  // Earlier runs already used some frame indices, so the offset from frames[0].index turns the
  // absolute index into a vector position.
  const THostFrame& pausedFrame = frames[static_cast<size_t>(paused - frames[0].index)];
  const THostFrame& next = frames[static_cast<size_t>(paused - frames[0].index + 1)];
  const THostFrame& after = frames[static_cast<size_t>(paused - frames[0].index + 2)];
  EXPECT_EQ(next.linesRun, 0);
  EXPECT_EQ(next.variables.at("x"), "1");
  EXPECT_EQ(after.linesRun, 2048);
  EXPECT_GT(pausedFrame.linesRun, 0);

  // A pause asked for outside any command acts the same way: one frame with no lines, then a full
  // 2048.
  script.PauseLines();
  EXPECT_EQ(host.Run(1, 16)[0].linesRun, 0);
  EXPECT_EQ(host.Run(1, 16)[0].linesRun, 2048);
}

TEST(StepLoop, WaitEndsWhenItsTimeIsUsedUp) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,int,done\n\\wait,100\n\\cal,done=1\n\\clk"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  host.Watch("done");
  host.ClickAt(2, 10, 10);  // a click does not end a wait
  const auto frames = host.Run(10, 16);
  EXPECT_EQ(frames[0].waitState, W::Wait);
  // The wait starts in frame 0 at 100, and frames 1 to 6 take 16 each, leaving 4. Frame 7 takes it
  // to -12, ends the wait and runs the assignment.
  EXPECT_EQ(FirstFrame(frames, "done", "1"), 7);
}

TEST(StepLoop, TimeAndSoundPositionWaitsAreNotCountedDown) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,int,done\n\\clk\n\\cal,done=1\n\\clk"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  host.Watch("done");
  TVelScript& script = host.Script();
  host.Run(1, 16);

  // A time wait for the total clock 100 ms ahead ends with the seventh frame.
  script.CurrentRoutine().WaitState = W::TimeWait;
  // The target is an absolute clock value, not a countdown. Frames 1 to 7 move the clock 112 ms,
  // the first total past 100.
  script.CurrentRoutine().Counter = script.TotalClock() + 100;
  EXPECT_EQ(FirstFrame(host.Run(10, 16), "done", "1"), 7);

  // A sound-position wait ends when the channel has played that far.
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  // Sets done back to 0, so that a 1 left by the first half cannot pass for the end of the sound
  // wait.
  script.ExecuteCommand("\\cal,done=0");
  host.Run(1, 16);
  host.Sound().status[3] = kChannelPlaying;
  host.Sound().played[3] = 0.2;
  TScriptRoutine& routine = script.CurrentRoutine();
  routine.WaitState = W::SoundPositionWait;
  routine.SoundChannel = 3;
  routine.Counter = 500;
  EXPECT_EQ(FirstFrame(host.Run(10, 16), "done", "1"), -1);
  // Unlike Wait, the sound-position wait leaves Counter as it was while waiting.
  EXPECT_EQ(script.CurrentRoutine().Counter, 500);
  host.Sound().played[3] = 0.4996;
  EXPECT_EQ(host.Run(1, 16)[0].variables.at("done"), "1");
}

TEST(StepLoop, AutoModeEndsAClickWaitOnlyWhenEverythingIsQuiet) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,int,done\n\\clk\n\\cal,done=1\n\\clk,100\n\\cal,done=2\n\\clk"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  host.Watch("done");
  TVelScript& script = host.Script();
  // With the lock word cleared auto mode may act; setting kLockAuto at the end shows that a lock
  // ends it.
  script.State().LockWord = 0;
  script.SetInputMode(ScriptInputMode::Auto);
  TVelScript::AutoAdvanceTimer() = 50;
  host.Sound().markedPlaying = true;

  // A marked channel keeps the wait, however long.
  EXPECT_EQ(FirstFrame(host.Run(8, 16), "done", "1"), -1);
  host.Sound().markedPlaying = false;
  // The timer of 50 ms runs out in frame 8 + 3; the wait ends in the frame after.
  TVelScript::AutoAdvanceTimer() = 50;
  const auto frames = host.Run(12, 16);
  EXPECT_EQ(FirstFrame(frames, "done", "1"), 12);
  // A wait with time left is not ended by the mode; its own time ends it.
  EXPECT_EQ(FirstFrame(frames, "done", "2"), 12 + 7);
  EXPECT_EQ(script.InputMode(), ScriptInputMode::Auto);

  // The auto lock ends the mode.
  script.State().LockWord = kLockAuto;
  host.Run(1, 16);
  EXPECT_EQ(script.InputMode(), ScriptInputMode::Normal);
}

TEST(StepLoop, ButtonWaitEndsOnlyOnAButton) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,int,done\n\\btn\n\\cal,done=1\n\\clk"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  host.AddButton(ObjectKind::Button, "yes", 100, 100, 200, 150);
  // The button covers 100..200 by 100..150, so the click at (10, 10) in frame 2 misses and the one
  // at (120, 120) in frame 5 hits. Its ints and texts come back through ResultBtnInt and
  // ResultBtnStr at the same zero-based positions.
  host.Widgets().buttons["yes"].ints = {1, 2, 3, 4};
  host.Widgets().buttons["yes"].texts = {"a", "b", "c", "d"};
  host.Watch("done");
  host.ClickAt(2, 10, 10);
  host.ClickAt(5, 120, 120);
  const auto frames = host.Run(8, 16);
  EXPECT_EQ(frames[4].waitState, W::ButtonWait);
  EXPECT_EQ(FirstFrame(frames, "done", "1"), 5);
  EXPECT_EQ(host.Value("ResultBtn"), "yes");
  EXPECT_EQ(host.Value("ResultBtnInt[3]"), "4");
  EXPECT_EQ(host.Value("ResultBtnStr[1]"), "b");
}

TEST(StepLoop, MessageWaitFollowsTheWindowsAndAStopRunsItsEventOncePerFrame) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,int,n,done\n\\clk\n\\stop,@@event,0\n\\cal,done=1\n\\clk\n"
                                        "@@event\n\\cal,n=n+1\n\\ret"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  TVelScript& script = host.Script();
  script.Objects().Add(
      std::make_unique<TVelObjectDataMessage>("window", std::make_unique<test::THostButtonFace>(0, 0, 10, 10)));
  host.Run(1, 16);
  // The first \clk's wait is replaced by MessageWait, and the window's status steers it: 2 turns
  // it into a page wait, 1 turns it back, and 0 ends it.
  script.CurrentRoutine().WaitState = W::MessageWait;
  host.Widgets().messageStatus["window"] = 2;
  EXPECT_EQ(host.Run(1, 16)[0].waitState, W::MessagePageWait);
  host.Widgets().messageStatus["window"] = 1;
  EXPECT_EQ(host.Run(1, 16)[0].waitState, W::MessageWait);
  host.Widgets().messageStatus["window"] = 0;
  host.Watch("n");
  const auto frames = host.Run(4, 16);
  // The wait ended, the stop began in the same frame, and its event runs once in each frame after.
  EXPECT_EQ(frames[0].waitState, W::Stop);
  EXPECT_EQ(frames[0].variables.at("n"), "0");
  EXPECT_EQ(frames[3].variables.at("n"), "3");
  EXPECT_EQ(frames[3].waitState, W::Stop);
  // Each event run returns through \ret, so only the main routine remains.
  EXPECT_EQ(script.Thread().Count(), 1);
}

TEST(StepLoop, RunToPositionEndsInAnotherFileOrAtTheLine) {
  THeadlessHost host(Scripts{
      {"test.s", "@@top\n\\gvar,int,x\n\\cal,x=1\n\\cal,x=2\n\\cal,x=3\n\\jmp,@@s,\"other.s\""},
      {"other.s", "@@s\n\\clk"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  TVelScript& script = host.Script();
  script.BeginRunToPosition("test.s", "@@top", 3, false);
  host.Run(1, 16);
  EXPECT_FALSE(script.RunToPosition().Active);
  EXPECT_EQ(SystemConfig.FastForward, 1);  // until the next frame begins

  ASSERT_TRUE(host.Start("test.s", "@@top"));
  // The label does not exist and the line is far off, so the run ends only when the \jmp leaves
  // test.s.
  script.BeginRunToPosition("test.s", "@@nowhere", 1000, true);
  host.Run(1, 16);
  EXPECT_FALSE(script.RunToPosition().Active);
  EXPECT_EQ(script.Reader().GetFileName(), "other.s");
  // The refresh of a run that held back sounds and motions flushes them.
  EXPECT_EQ(host.Sound().flushes, 1);
  // Unlike the first run, FastForward is already 0 at the end of this frame.
  EXPECT_EQ(SystemConfig.FastForward, 0);
}

// Records what DrawScene asks of the graphic and the images.
struct TDrawLog {
  // Holds the names in call order, images by name and DrawFrame as "frame argument parameter", so
  // a test compares the whole sequence at once.
  std::vector<std::string> calls;
};

class TLoggedImage final : public TScriptImage {
public:
  TLoggedImage(TDrawLog& log, std::string name) : log_(log), name_(std::move(name)) {}
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  void Reset() override {}
  void Update(int32_t, int32_t) override {}
  void Draw(TARGB8888CellDraw*, int32_t) override { log_.calls.push_back(name_); }
  // Every motion exists except *OnWave, which forces the caller's fallback.
  bool HasMotion(const std::string& name) const override { return name != "*OnWave"; }
  void SetMotion(const std::string& name) override { motion = name; }
  void Refresh() override {}
  // The last motion set, read by the test to see which cursor motion was chosen.
  std::string motion;

private:
  TDrawLog& log_;
  std::string name_;
};

class TLoggedGraphic final : public TScriptGraphic {
public:
  explicit TLoggedGraphic(TDrawLog& log) : log_(log) {}
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  void Reset() override {}
  uint32_t BackgroundColor() const override { return 0xFF112233; }
  void SetBackgroundColor(uint32_t) override {}
  void Update(int32_t) override {}
  TARGB8888CellDraw* DrawTarget() override { return nullptr; }
  // Logs both arguments to show that DrawScene passes its first and third arguments through.
  void DrawFrame(int32_t argument, int32_t parameter) override {
    log_.calls.push_back("frame " + std::to_string(argument) + " " + std::to_string(parameter));
  }
  void MarkRedraw(int32_t, int32_t, int32_t, int32_t) override {}
  void Refresh() override {}
  TThumbnailBitmap MakeThumbnail(int32_t, int32_t) override { return {}; }

private:
  TDrawLog& log_;
};

TEST(StepLoop, DrawSceneAndWaitCursor) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\clk"}});
  TVelScript& script = host.Script();
  TDrawLog log;
  auto cursor = std::make_unique<TLoggedImage>(log, "cursor");
  TLoggedImage& cursorImage = *cursor;
  // The reference taken before the move stays valid, since the script now owns the same object.
  script.SetCursorImages(std::move(cursor), std::make_unique<TLoggedImage>(log, "system cursor"));
  script.SetSceneSkipImage(std::make_unique<TLoggedImage>(log, "scene skip"));
  script.SetGraphic(std::make_unique<TLoggedGraphic>(log));
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  host.Run(1, 16);

  log.calls.clear();
  script.DrawScene(1, true, 65535);
  // In normal mode both cursors are drawn before the frame.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"cursor", "system cursor", "frame 1 65535"}));
  log.calls.clear();
  script.SetInputMode(ScriptInputMode::View);
  script.DrawScene(0, true, 7);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"frame 0 7"}));
  log.calls.clear();
  script.BeginRunToPosition("test.s", "@@top", 100, false);
  script.DrawScene(0, true, 7);
  // During a run to position the scene-skip image comes before the frame; View mode still hides
  // the cursors.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"scene skip", "frame 0 7"}));

  // The click wait of the normal mode shows its motion; a missing one falls back.
  script.EndRunToPosition();
  script.SetInputMode(ScriptInputMode::Normal);
  host.Run(1, 16);
  EXPECT_EQ(cursorImage.motion, "*OnClick");
  script.CurrentRoutine().WaitState = W::WaveWait;
  host.Sound().status[0] = kChannelPlaying;
  host.Run(1, 16);
  // WaveWait on a playing channel asks for *OnWave, which TLoggedImage lacks, so *Default is set
  // instead.
  EXPECT_EQ(cursorImage.motion, "*Default");
}

} // namespace
} // namespace vel
