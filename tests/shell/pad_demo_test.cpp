#include "base/data_access.h"
#include "base/error_log.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/system_data.h"
#include "base/table_math.h"
#include "platform/dialogs.h"
#include "devices/input_state.h"
#include "platform/clock.h"
#include "platform/headless_display.h"
#include "platform/input_events.h"
#include "platform/joysticks.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "platform/virtual_keys.h"
#include "script/interpreter/vel_script.h"
#include "shell/fake_tray.h"
#include "shell/headless_pad.h"
#include "shell/main_form.h"
#include "shell/vel_system.h"
#include "support/folder_guards.h"
#include "support/settings_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;

class TPadPlatform final : public TFormPlatform {
public:
  TDisplayDevice& Display() override { return display; }
  TSoundBackend SoundBackend() const override { return TSoundBackend::Headless; }
  std::unique_ptr<TTrayBackend> MakeTray() override { return std::make_unique<test::TFakeTray>(); }
  std::unique_ptr<TAppWindow> MakeAppWindow() override { return std::make_unique<test::TFakeAppWindow>(); }
  std::unique_ptr<TJoysticks> MakeJoysticks() override { return std::make_unique<THeadlessPads>(pad); }
  bool WindowActive() const override { return true; }
  void SetIcon(const std::string&) override {}

  THeadlessDisplay display;
  THeadlessPads pad;
};

// How the player reaches the choice: a pointer at (x, y) moved there over
// `ms` milliseconds in which no frame runs, the left button, and Return.
class TPlayer {
public:
  virtual ~TPlayer() = default;
  virtual void MoveTo(int32_t x, int32_t y, uint64_t ms) = 0;
  virtual void LeftButton(bool down) = 0;
  virtual void Return(bool down) = 0;
};

// The sample game in the main form with its settings and input as a player
// leaves them; frames run on a test clock.
class PadDemo : public ::testing::Test {
protected:
  PadDemo() : inFolder_(folder_.Path()) {
    SetClockSource(&clock_);
    SetErrorLogFolder(folder_.Path());
    ResetErrorLog();
    ErrorRaised = false;
    fs::copy(fs::path(VEL_BINARY_DIR) / "demo" / "GameData", folder_.Path() / "GameData",
             fs::copy_options::recursive);
    std::ofstream(folder_.Path() / "GameData" / "System" / "config.txt", std::ios::app) << "UseGamePad=1\r\n";
    SystemInputQueue().TakeAll();
    // No form waits for a player: the start-up menu is passed over.
    SetFormsHeadless(true);
  }
  ~PadDemo() override {
    form_.reset();
    SetFormsHeadless(false);
    ClosePacks();
    SystemInputQueue().TakeAll();
    ErrorRaised = false;
    ResetErrorLog();
    SetErrorLogFolder({});
    SetClockSource(nullptr);
    SetApplicationTitle({});
  }

  void Boot() {
    form_.reset();
    ClosePacks();
    clock_.Set(1000);
    FillRandomTable(1);
    form_ = std::make_unique<TMainForm>(platform_);
    for (int i = 0; i < 5 && !form_->Started() && !form_->Finished(); ++i) form_->Idle();
    ASSERT_TRUE(form_->Started());
  }
  void Frames(int frames) {
    for (int ran = 0; ran < frames && !form_->Finished();) {
      if (form_->Idle()) ++ran;
      else clock_.Advance(1);
    }
  }
  ScriptWaitState WaitState() { return form_->Engine()->GameScript().CurrentRoutine().WaitState; }
  // Runs frames until the game script waits as given; false after `limit` frames.
  bool FramesUntil(ScriptWaitState state, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (WaitState() == state) return true;
      Frames(1);
    }
    return false;
  }
  std::string Backlog(int index) {
    return SjisToUtf8(form_->Engine()->GameScript().Backlog().EntryPlainText(index)).value_or("(not Shift-JIS)");
  }

  // Skips the opening movie with Return half a second in, reads the opening
  // line away with Return, then points at the second button and clicks it;
  // answers the frame once the answer's line stands.
  std::vector<uint32_t> PlayToTheHill(TPlayer& player) {
    Boot();
    EXPECT_TRUE(FramesUntil(ScriptWaitState::ClickWait, 1800)) << "the movie plays";
    Frames(30);
    player.Return(true);
    Frames(1);
    player.Return(false);
    Frames(1);
    EXPECT_TRUE(FramesUntil(ScriptWaitState::MessageWait, 1800)) << "the opening line shows";
    EXPECT_TRUE(FramesUntil(ScriptWaitState::ClickWait, 1800));
    player.Return(true);
    Frames(1);
    player.Return(false);
    Frames(1);
    EXPECT_TRUE(FramesUntil(ScriptWaitState::ButtonWait, 1800));
    Frames(30);
    player.MoveTo(320, 128, 1220);
    Frames(5);
    EXPECT_EQ(form_->Engine()->Input().MouseX(), 320);
    EXPECT_EQ(form_->Engine()->Input().MouseY(), 128);
    player.LeftButton(true);
    Frames(1);
    player.LeftButton(false);
    Frames(180);
    EXPECT_EQ(Backlog(0), "「丘の上から町が見えるよ。」");
    const uint32_t* pixels = platform_.display.Frame().data();
    return {pixels, pixels + platform_.display.Frame().size()};
  }

  // Made first, so the settings come back after everything else is gone.
  test::TSettingsGuard settings_;
  test::TTempDir folder_;
  test::TInFolder inFolder_;
  TTestClock clock_{1000};
  TPadPlatform platform_;
  // A start-up failure's message is recorded, never left waiting on a screen.
  TScriptedDialogs dialogs_;
  std::unique_ptr<TMainForm> form_;
};

// The pad as the sample game's gamepad file sets it up: the stick moves the
// pointer at 400 pixels a second, button 1 clicks, button 4 presses Return.
class TPadPlayer final : public TPlayer {
public:
  TPadPlayer(THeadlessPads pad, TTestClock& clock) : pad_(std::move(pad)), clock_(clock) {}

  void MoveTo(int32_t x, int32_t y, uint64_t ms) override {
    // Up and left into the corner first, then right and down at full speed.
    const uint64_t toCorner = 100;
    const uint64_t right = static_cast<uint64_t>(x) * 1000 / 400;
    const uint64_t down = static_cast<uint64_t>(y) * 1000 / 400;
    ASSERT_EQ(toCorner + right + down, ms);
    Hold(-32768, -32768, toCorner);
    Hold(32767, 0, right);
    Hold(0, 32767, down);
  }
  void LeftButton(bool down) override { Button(0, down); }
  void Return(bool down) override { Button(3, down); }

private:
  // Holds the stick while `ms` pass on the clock, then lets it go.
  void Hold(int32_t x, int32_t y, uint64_t ms) {
    ASSERT_TRUE(pad_.Change([&](TJoystickReading& r) {
      r.axes[0] = x;
      r.axes[1] = y;
    })) << "the gamepad thread reads the pad";
    clock_.Advance(ms);
    // The thread moves the pointer for the time that passed before the stick goes back.
    ASSERT_TRUE(pad_.Settle());
    ASSERT_TRUE(pad_.Change([](TJoystickReading& r) { r.axes[0] = r.axes[1] = 0; }));
  }
  void Button(int n, bool down) {
    ASSERT_TRUE(pad_.Change([&](TJoystickReading& r) { r.buttons[n] = down ? 128 : 0; }));
  }

  THeadlessPads pad_;
  TTestClock& clock_;
};

// The same moves with a mouse and a keyboard.
class TMousePlayer final : public TPlayer {
public:
  explicit TMousePlayer(TTestClock& clock) : clock_(clock) {}
  void MoveTo(int32_t x, int32_t y, uint64_t ms) override {
    clock_.Advance(ms);
    SystemInputQueue().Push(TInputEvent::Motion(x, y));
  }
  void LeftButton(bool down) override {
    SystemInputQueue().Push(down ? TInputEvent::ButtonDown(vk::LButton) : TInputEvent::ButtonUp(vk::LButton));
  }
  void Return(bool down) override {
    SystemInputQueue().Push(down ? TInputEvent::KeyDown(vk::Return) : TInputEvent::KeyUp(vk::Return));
  }

private:
  TTestClock& clock_;
};

TEST_F(PadDemo, APadAloneReadsTheTextAndPicksTheChoiceAsAMouseWould) {
  TPadPlayer padPlayer(platform_.pad, clock_);
  const std::vector<uint32_t> byPad = PlayToTheHill(padPlayer);
  ASSERT_FALSE(HasFatalFailure());

  TMousePlayer mousePlayer(clock_);
  const std::vector<uint32_t> byMouse = PlayToTheHill(mousePlayer);
  EXPECT_TRUE(byPad == byMouse) << "the pad's run ends on the mouse's frame";
  EXPECT_FALSE(fs::exists(folder_.Path() / "ERRORLOG.txt"));
  EXPECT_TRUE(dialogs_.Shown().empty());
}

} // namespace
} // namespace vel
