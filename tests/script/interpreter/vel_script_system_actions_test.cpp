/*
 * Checks how system actions reach the script: action words become codes, and hot keys and system
 * buttons become requests or input-mode changes. It also covers the locks and masks that gate
 * them, read-skip and already-read marks from the read-line log, and scene return. The hot-key and
 * button fixtures run a script whose \wait,100000 keeps one wait in place while keys and clicks
 * arrive. They then read each frame's request, requestLabel and inputMode. Lock words and masks
 * are set directly on the script state between frames.
 */
#include "base/system_data.h"
#include "platform/virtual_keys.h"
#include "script/interpreter/vel_script.h"
#include "support/headless_host.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::THeadlessHost;
using test::THostFrame;
using Scripts = std::map<std::string, std::string>;

// Case does not matter, but the whole word must match: a trailing space or an empty word gives
// None.
TEST(SystemActionWords, NameTheirCodes) {
  EXPECT_EQ(SystemActionFromWord("click"), SystemAction::Click);
  EXPECT_EQ(SystemActionFromWord("LogSkip"), SystemAction::LogSkip);
  EXPECT_EQ(SystemActionFromWord("scenereturn"), SystemAction::SceneReturn);
  EXPECT_EQ(SystemActionFromWord("custom"), SystemAction::Custom);
  EXPECT_EQ(SystemActionFromWord("custom "), SystemAction::None);
  EXPECT_EQ(SystemActionFromWord(""), SystemAction::None);
}

class HotKeys : public testing::Test {
protected:
  void SetUp() override {
    // Each binding gives the key, the action word, a label for requests that carry one and, for
    // custom, one more value.
    host_.BindKey({vk::Escape, "exit", "", ""});
    host_.BindKey({'M', "menu", "@@menu", ""});
    host_.BindKey({'S', "save", "", ""});
    host_.BindKey({'A', "auto", "", ""});
    host_.BindKey({'C', "custom", "@@custom", "3"});
    ASSERT_TRUE(host_.Start("test.s", "@@top"));
  }

  // Presses the key in the next frame and answers that frame.
  THostFrame Press(int32_t key) {
    // The trace has one entry per frame already run, so its size is the index of the next frame.
    const int frame = static_cast<int>(host_.Trace().size());
    host_.KeyAt(frame, key);
    // A second frame runs so that the trace ends on the frame after the press, where a one-frame
    // request is already gone.
    const THostFrame pressed = host_.Run(2, 16)[0];
    return pressed;
  }

  THeadlessHost host_{Scripts{{"test.s", "@@top\n\\wait,100000"}}};
};

TEST_F(HotKeys, NothingActsAfterAResetUntilTheScriptUnlocks) {
  // Right after Start no bound key acts, not even auto.
  for (int32_t key : {vk::Escape, int32_t{'M'}, int32_t{'S'}, int32_t{'A'}, int32_t{'C'}}) {
    const THostFrame frame = Press(key);
    EXPECT_EQ(frame.request, ScriptRequest::None) << key;
    EXPECT_EQ(frame.inputMode, ScriptInputMode::Normal) << key;
  }

  TVelScript& script = host_.Script();
  // Under kLockReset, Escape still asks nothing while menu, save and auto act.
  script.State().LockWord = kLockReset;
  EXPECT_EQ(Press(vk::Escape).request, ScriptRequest::None);
  const THostFrame menu = Press('M');
  EXPECT_EQ(menu.request, ScriptRequest::Menu);
  EXPECT_EQ(menu.requestLabel, "@@menu");
  EXPECT_EQ(Press('S').request, ScriptRequest::SaveScreen);
  EXPECT_EQ(Press('A').inputMode, ScriptInputMode::Auto);
  // Any key first ends the mode.
  EXPECT_EQ(Press('S').inputMode, ScriptInputMode::Normal);

  script.State().LockWord = 0;
  EXPECT_EQ(Press(vk::Escape).request, ScriptRequest::Exit);
  // Custom asks nothing while CustomLockMask is 0; with 4 this binding gets through.
  EXPECT_EQ(Press('C').request, ScriptRequest::None);
  script.State().CustomLockMask = 4;
  const THostFrame custom = Press('C');
  EXPECT_EQ(custom.request, ScriptRequest::Custom);
  EXPECT_EQ(custom.requestLabel, "@@custom");
  // The request lasts one frame.
  EXPECT_EQ(host_.Trace().back().request, ScriptRequest::None);
}

std::string ReadLines(int count) {
  std::string lines;
  // Each line adds one and then waits for a click, so x counts how many of these lines ran.
  for (int i = 0; i < count; ++i) lines += "\\cal,x=x+1\\clk\n";
  return lines;
}

TEST(ReadSkip, StopsAtTheFirstUnreadLine) {
  for (const std::string label : {"@@read", "@@!read"}) {
    THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,int,x\n\\jmp," + label + "\n" + label + "\n" + ReadLines(60)}});
    ASSERT_TRUE(host.Start("test.s", "@@top"));
    TVelScript& script = host.Script();
    const std::string key = "test.s" + label;
    // @@top is marked read up to 10, and the label jumped to up to 40.
    script.ReadLineLog()->SetMaxLine("test.s@@top", 10);
    script.ReadLineLog()->SetMaxLine(key, 40);
    script.State().LockWord = 0;
    script.SetInputMode(ScriptInputMode::ReadSkip);
    host.Run(70, 16);
    if (label == "@@read") {
      EXPECT_EQ(host.Value("x"), "41");
      EXPECT_EQ(script.InputMode(), ScriptInputMode::Normal);
      EXPECT_EQ(script.ReadLineLog()->GetMaxLine(key), 41);
    } else {
      // Untracked lines are never recorded and never stop read-skip.
      EXPECT_EQ(host.Value("x"), "60");
      EXPECT_EQ(script.InputMode(), ScriptInputMode::ReadSkip);
      EXPECT_EQ(script.ReadLineLog()->GetMaxLine(key), 40);
    }
  }
}

TEST(ReadMarks, AlreadyReadFollowsTheLabelOrTheRoutineThatEnteredIt) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\clk\n\\sub,@@!sub\n@@!sub\n\\clk"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  TVelScript& script = host.Script();
  host.Run(1, 16);
  script.State().LockWord = 0;
  EXPECT_FALSE(script.IsAlreadyRead());
  EXPECT_FALSE(script.CanReadSkip());
  // A mark of 2 covers the \clk the routine stands on, so it counts as read and read-skip is
  // allowed.
  script.ReadLineLog()->SetMaxLine("test.s@@top", 2, true);
  EXPECT_TRUE(script.IsAlreadyRead());
  EXPECT_TRUE(script.CanReadSkip());

  // Inside an untracked label the routine's entry (the \sub in @@top, line 2) decides.
  script.CurrentRoutine().WaitState = ScriptWaitState::Run;
  host.Run(1, 16);
  ASSERT_EQ(script.Reader().GetLabelName(), "@@!sub");
  EXPECT_FALSE(script.IsAlreadyRead());
  // The mark of 2 did not cover the entry, but 3 does.
  script.ReadLineLog()->SetMaxLine("test.s@@top", 3, true);
  EXPECT_TRUE(script.IsAlreadyRead());
  // Not during a button wait.
  script.CurrentRoutine().WaitState = ScriptWaitState::ButtonWait;
  EXPECT_FALSE(script.CanReadSkip());
}

class SystemButtons : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Start("test.s", "@@top"));
    host_.Script().State().LockWord = 0;
  }
  test::THostWidgets::TButton& Button(const std::string& name, const std::string& word, int32_t index) {
    // Buttons are 50 by 50 and sit at x = index * 100, so clicks at x 10 and 110 hit the first and
    // second. texts[0] holds the action word and texts[1] a request label.
    host_.AddButton(ObjectKind::SysButton, name, index * 100, 0, index * 100 + 50, 50);
    test::THostWidgets::TButton& button = host_.Widgets().buttons[name];
    button.texts[0] = word;
    return button;
  }

  THeadlessHost host_{Scripts{{"test.s", "@@top\n\\wait,100000"}}};
};

TEST_F(SystemButtons, ModeButtonTogglesAndRequestButtonAsks) {
  Button("auto", "Auto", 0);
  Button("save", "save", 1).texts[1] = "@@save";
  host_.ClickAt(1, 10, 10);
  host_.ClickAt(3, 10, 10);
  host_.ClickAt(5, 110, 10);
  const auto frames = host_.Run(7, 16);
  // The click in frame 1 turns Auto on, it holds through frame 2, and the click in frame 3 turns
  // it off and clears the check.
  EXPECT_EQ(frames[1].inputMode, ScriptInputMode::Auto);
  EXPECT_EQ(frames[2].inputMode, ScriptInputMode::Auto);
  EXPECT_EQ(frames[3].inputMode, ScriptInputMode::Normal);
  EXPECT_FALSE(host_.Widgets().buttons["auto"].checked);
  EXPECT_EQ(frames[5].request, ScriptRequest::SaveScreen);
  EXPECT_EQ(frames[5].requestLabel, "@@save");
  // The wait was never touched by these clicks.
  EXPECT_EQ(frames[6].waitState, ScriptWaitState::Wait);
}

TEST_F(SystemButtons, LocksFollowTheLockWordTheModesAndTheCustomMasks) {
  auto& save = Button("save", "save", 0);
  auto& view = Button("view", "view", 1);
  auto& logskip = Button("logskip", "logskip", 2);
  auto& customLocked = Button("c1", "custom", 3);
  auto& customOn = Button("c2", "custom", 4);
  auto& other = Button("other", "configvoice", 5);
  // With CustomLockMask 1 and CustomCheckMask 8, c1 (first int 1) is locked, while c2 (first int
  // 2, second 8) is unlocked and checked.
  customLocked.ints = {1, 0, 0, 0};
  customOn.ints = {2, 8, 0, 0};
  other.locked = true;
  TVelScript& script = host_.Script();
  script.State().LockWord = kLockSave;
  script.State().CustomLockMask = 1;
  script.State().CustomCheckMask = 8;
  script.SetInputMode(ScriptInputMode::View);
  script.UpdateSystemButtonLocks();

  EXPECT_TRUE(save.locked);
  EXPECT_FALSE(view.locked);
  EXPECT_TRUE(view.checked);
  EXPECT_TRUE(logskip.locked);  // the current line is unread
  EXPECT_TRUE(customLocked.locked);
  EXPECT_FALSE(customOn.locked);
  EXPECT_TRUE(customOn.checked);
  EXPECT_TRUE(other.locked);  // left as it was

  // In a button wait the view button is locked and unchecked despite View mode.
  script.CurrentRoutine().WaitState = ScriptWaitState::ButtonWait;
  script.UpdateSystemButtonLocks();
  EXPECT_TRUE(view.locked);
  EXPECT_FALSE(view.checked);
}

TEST(SceneReturn, ReturnsToTheRoutineEnteredFromTheLabel) {
  THeadlessHost host(Scripts{{"test.s", "@@top\n\\gvar,int,back\n\\sub,@@scene\n\\cal,back=1\n\\clk\n"
                                        "@@scene\n\\clk"}});
  ASSERT_TRUE(host.Start("test.s", "@@top"));
  TVelScript& script = host.Script();
  host.Run(1, 16);
  // The main routine and the one \sub entered, which now stands at the \clk in @@scene.
  ASSERT_EQ(script.Thread().Count(), 2);
  script.State().LockWord = 0;
  EXPECT_FALSE(script.CanSceneReturn());  // no label set
  EXPECT_FALSE(script.CanJump());
  // The label is written in upper case and still finds @@top; with SceneReturnSet at 1 as well,
  // CanJump turns true.
  script.State().Text(ScriptStateText::SceneReturn) = "@@TOP";
  script.State().SceneReturnSet = 1;
  EXPECT_TRUE(script.CanJump());
  script.State().LockWord = kLockJump;
  EXPECT_FALSE(script.CanSceneReturn());
  EXPECT_FALSE(script.SceneReturn());
  script.State().LockWord = 0;
  // Returning pops the @@scene routine and leaves the main one running, so the next frame
  // continues after the \sub and sets back.
  ASSERT_TRUE(script.SceneReturn());
  EXPECT_EQ(script.Thread().Count(), 1);
  EXPECT_EQ(script.CurrentRoutine().WaitState, ScriptWaitState::Run);
  host.Run(1, 16);
  EXPECT_EQ(host.Value("back"), "1");
  // Standing in the label itself there is nothing to return to.
  EXPECT_FALSE(script.CanSceneReturn());
}

} // namespace
} // namespace vel
