/*
 * Tests the main window shell, TMainForm, on a headless test platform driven by a test clock.
 * Covered are start-up, frame pacing, start-up failure dialogs, the close box, saving settings on
 * the way out, display set-up, failing loop steps, the tray, gamepads, plug-ins and the start-up
 * menu. The MainForm fixture builds a game pack in a temporary folder and points the clock and
 * error log there. Boot makes the form over TTestPlatform and turns Idle until it has started or
 * ended. Frames and FramesRunIn then move the test clock between turns. WriteGame must come before
 * Boot, since the form reads the pack while it starts.
 */
#include "shell/main_form.h"
#include "shell/pad_menu.h"
#include "shell/program_loop.h"

#include "base/data_access.h"
#include "base/error_log.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/system_data.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/headless_display.h"
#include "platform/input_events.h"
#include "platform/joysticks.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "shell/fake_tray.h"
#include "shell/startup_menu.h"
#include "shell/task_tray.h"
#include "script/interpreter/vel_script.h"
#include "shell/vel_system.h"
#include "support/folder_guards.h"
#include "support/movie_writer.h"
#include "support/pack_builder.h"
#include "support/settings_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

namespace vel {
namespace {

namespace fs = std::filesystem;

// A headless platform whose window can refuse to open and whose tray is a fake.
class TTestPlatform final : public TFormPlatform {
public:
  // Counts every device the form asks for and can refuse them: a non-zero result from CreateDevice
  // is what makes the "display" start-up case fail.
  class TDisplay final : public THeadlessDisplay {
  public:
    int CreateDevice() override {
      ++devicesMade;
      return failCreate ? 1 : THeadlessDisplay::CreateDevice();
    }
    bool failCreate = false;
    int devicesMade = 0;
  };

  TDisplayDevice& Display() override { return display; }
  TSoundBackend SoundBackend() const override { return TSoundBackend::Headless; }
  std::filesystem::path WavPath() const override { return wav; }
  // Counts each request. A null result with noTrayHost stands for a desktop without a tray. The
  // raw pointer lets tests inspect the fake while the form owns it.
  std::unique_ptr<TTrayBackend> MakeTray() override {
    ++traysAsked;
    if (noTrayHost) return nullptr;
    auto tray = std::make_unique<test::TFakeTray>();
    this->tray = tray.get();
    return tray;
  }
  // The form owns the window; the raw pointer lets tests minimise it and read its taskbar button.
  std::unique_ptr<TAppWindow> MakeAppWindow() override {
    auto window = std::make_unique<test::TFakeAppWindow>();
    appWindow = window.get();
    return window;
  }
  bool WindowActive() const override { return true; }
  void SetIcon(const std::string& bytes) override { icon = bytes; }
  // Hands over the one virtual joystick set. A second call would get null because the pointer has
  // been moved out, so joysticksMade shows how often the form asked.
  std::unique_ptr<TJoysticks> MakeJoysticks() override {
    ++joysticksMade;
    return std::move(joysticks);
  }

  TDisplay display;
  std::unique_ptr<TVirtualJoysticks> joysticks = std::make_unique<TVirtualJoysticks>();
  int joysticksMade = 0;
  // Empty by default. The "sound" case points it into a folder that does not exist, so sound
  // start-up fails.
  std::filesystem::path wav;
  bool noTrayHost = false;
  int traysAsked = 0;
  test::TFakeTray* tray = nullptr;
  test::TFakeAppWindow* appWindow = nullptr;
  std::string icon;
};

// The files of a small game; tests drop or change some.
std::map<std::string, std::string> GameFiles() {
  // The loop adds one to n every ten-unit wait, so a running game shows n above zero. Game.dat
  // sets a 320 by 240 screen, a caption with a frame-rate placeholder, skips the start-up menu and
  // forces window mode. Message.Dat supplies the button, close-question and error texts the tests
  // compare.
  return {
      {"StartUp.s", "@@reset\n\\scp,eff\n\\bg,255\n@@top\n\\gvar,int,n\n@@loop\n\\cal,n=n+1\n\\wait,10\n\\go,\"@@loop\"\n"},
      {"SysStartUp.s", "@@top\n@@onclose\n\\gvar,int,closed\n\\cal,closed=1\n"},
      {"System\\etc\\Game.dat", "ScreenWidth=320\nScreenHeight=240\nGameTitle=Test Game\nFormCaption=T %%%fps\n"
                                "ConfigStartupSkip=True\nConfigForceWindowMode=True\n"},
      {"System\\etc\\Config.txt", "FPSLimit=50\n"},
      {"System\\etc\\Message.Dat", "OK=" + Sjis("了解") + "\nAPPCLOSE_Text=" + Sjis("終わる？") +
                                       "\nAPPCLOSE_Exit=E\nAPPCLOSE_Reset=R\nAPPCLOSE_Cancel=C\n"
                                       "DirectDrawERROR=display\nDirectSoundERROR=sound\n"},
  };
}

class MainForm : public ::testing::Test {
public:
  // Points the clock and error log at this test's folder and clears the error flags, so no earlier
  // test's errors leak in.
  MainForm() : inFolder_(folder_.Path()) {
    SetClockSource(&clock_);
    SetErrorLogFolder(folder_.Path());
    ResetErrorLog();
    ErrorRaised = false;
  }
  // The form goes first, so its shutdown writes (settings, logs) happen while the clock and log
  // folder still point here. Only then are the packs closed and the globals cleared.
  ~MainForm() override {
    form_.reset();
    ClosePacks();
    ErrorRaised = false;
    ResetErrorLog();
    SetErrorLogFolder({});
    SetClockSource(nullptr);
    SetApplicationTitle({});
  }

  void WriteGame(const std::map<std::string, std::string>& files) { test::BuildPack(folder_.Path() / "GameData", 0, files); }

  // Makes the form and runs idle turns until it started or ended.
  void Boot(bool allowPlugIns = false) {
    // At most five idle turns; tests then check Started or Finished, since a failed start ends
    // instead of starting.
    form_ = std::make_unique<TMainForm>(platform_, allowPlugIns);
    for (int i = 0; i < 5 && !form_->Started() && !form_->Finished(); ++i) form_->Idle();
  }
  // Runs idle turns until `frames` frames ran or the form ended.
  void Frames(int frames) {
    // Idle returns true when it ran a frame; otherwise the clock moves 1 ms. At the 50 fps limit a
    // frame comes about every 20 turns, and a form that ended stops the loop.
    for (int ran = 0; ran < frames && !form_->Finished();) {
      if (form_->Idle()) ++ran;
      else clock_.Advance(1);
    }
  }
  // How many of `turns` idle turns, 5 ms apart, ran a frame.
  int FramesRunIn(int turns) {
    // Each turn moves the clock 5 ms, so 100 turns cover 500 ms of test time.
    int ran = 0;
    for (int i = 0; i < turns; ++i) {
      clock_.Advance(5);
      ran += form_->Idle() ? 1 : 0;
    }
    return ran;
  }

  // Made first, so the settings come back after everything else is gone.
  test::TSettingsGuard settings_;
  // Declared after settings_ and so destroyed before it; inFolder_ is built from this folder's
  // path, so it must come after it.
  test::TTempDir folder_;
  test::TInFolder inFolder_;
  TTestClock clock_{1000};
  TTestPlatform platform_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(MainForm, StartsTheGameWithItsTitleAndWindowSizeAndRunsFrames) {
  auto files = GameFiles();
  files["system\\etc\\icon.ico"] = "not really an icon";
  WriteGame(files);
  Boot();
  ASSERT_TRUE(form_->Started());
  EXPECT_EQ(ApplicationTitle(), "Test Game");
  EXPECT_EQ(platform_.display.BackBuffer()->Width(), 320);
  EXPECT_EQ(platform_.display.BackBuffer()->Height(), 240);
  // The window is centred on the headless screen: (1920 - 320) / 2 = 800 across, (1080 - 240) / 2
  // = 420 down.
  EXPECT_EQ(platform_.display.WindowLeft(), (1920 - 320) / 2);
  EXPECT_EQ(platform_.display.WindowTop(), (1080 - 240) / 2);
  EXPECT_EQ(platform_.icon, "not really an icon");
  Frames(60);
  EXPECT_FALSE(form_->Finished());
  EXPECT_GT(form_->Engine()->GameScript().Evaluate("n").integer, 0);
  // The first pixel must hold the colour the start-up script's \bg,255 leaves on the back buffer.
  EXPECT_EQ(platform_.display.Frame()[0], 0xFF0000FFu);
  // The caption's frame rate comes from the engine's once-a-second update.
  EXPECT_TRUE(platform_.display.TitleUtf8().starts_with("T ")) << platform_.display.TitleUtf8();
  EXPECT_EQ(platform_.display.TitleUtf8().find('%'), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_.Path() / "ERRORLOG.txt"));
}

// The loop waits before it pumps the window's events, so each frame runs
// right after one pump, without a second turn that only sleeps.
TEST_F(MainForm, WaitingForTheFrameLeavesTheNextTurnToRunIt) {
  WriteGame(GameFiles());
  form_ = std::make_unique<TMainForm>(platform_);
  const uint64_t before = clock_.NowMs();
  // Before Boot there is no frame to wait for, so the call returns without moving the clock.
  form_->WaitForFrame();
  EXPECT_EQ(clock_.NowMs(), before) << "not started";
  Boot();
  ASSERT_TRUE(form_->Started());
  SystemConfig.FPSLimit = 50;
  Frames(1);
  // At 50 fps the next frame is due 20 ms after the one just run. Advancing 3 ms leaves 17 ms,
  // which WaitForFrame sleeps whole on the test clock.
  const uint64_t due = clock_.NowMs() + 20;
  clock_.Advance(3);
  form_->WaitForFrame();
  EXPECT_EQ(clock_.NowMs(), due);
  // The frame is due now, so this turn runs it without sleeping. The next wait is then a full 20
  // ms.
  EXPECT_TRUE(form_->Idle());
  EXPECT_EQ(clock_.NowMs(), due);
  form_->WaitForFrame();
  EXPECT_EQ(clock_.NowMs(), due + 20);
}

TEST_F(MainForm, StartUpFailuresShowTheirMessageAndEndTheProgram) {
  struct TCase {
    const char* name;
    std::function<void(MainForm&)> arrange;
    std::string message;
    std::string button;
  };
  // "no packs" writes nothing, so its message and button come from the engine itself. The other
  // cases use the game's Message.Dat "OK" text.
  const TCase cases[] = {
      {"no packs", [](MainForm&) {}, Sjis("起動に必要なデータがみつからないため起動できません。"), Sjis("ＯＫ")},
      {"no settings",
       [](MainForm& t) {
         auto files = GameFiles();
         files.erase("System\\etc\\Game.dat");
         t.WriteGame(files);
       },
       Sjis("設定に必要なデータがみつからないため起動できません。"), Sjis("ＯＫ")},
      {"display",
       [](MainForm& t) {
         t.WriteGame(GameFiles());
         t.platform_.display.failCreate = true;
       },
       "display", Sjis("了解")},
      {"sound",
       [](MainForm& t) {
         t.WriteGame(GameFiles());
         t.platform_.wav = "/nonexistent/folder/out.wav";
       },
       "sound", Sjis("了解")},
  };
  // Each case is undone at the end: the form and packs go, the game folder is removed and the
  // platform switches are reset, so the next case starts clean.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogs dialogs;
    c.arrange(*this);
    Boot();
    EXPECT_TRUE(form_->Finished());
    EXPECT_FALSE(form_->Started());
    EXPECT_EQ(form_->ExitCode(), 1);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].message, c.message);
    ASSERT_EQ(dialogs.Shown()[0].buttons.size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].buttons[0].text, c.button);
    form_.reset();
    ClosePacks();
    fs::remove_all(folder_.Path() / "GameData");
    platform_.display.failCreate = false;
    platform_.wav.clear();
  }
}

TEST_F(MainForm, CloseBoxWithoutLabelAsksAndActsOnTheAnswer) {
  WriteGame(GameFiles());
  Boot();
  Frames(5);
  {
    // The scripted answers are given in turn, one per dialog. The inline comments mark the first
    // as cancel and the second as reset.
    TScriptedDialogs dialogs({-1, 0});
    form_->CloseBox(); // cancel
    EXPECT_FALSE(form_->Finished());
    form_->CloseBox(); // reset: the game starts again from "@@reset"
    EXPECT_FALSE(form_->Finished());
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    const TDialogForm& question = dialogs.Shown()[0];
    EXPECT_EQ(question.caption, "Test Game");
    EXPECT_EQ(question.message, Sjis("終わる？"));
    EXPECT_EQ(question.buttons[0].text, "C");
    EXPECT_EQ(question.buttons[1].text, "R");
    // The question lists its buttons cancel, reset, exit, with texts from Message.Dat.
    EXPECT_EQ(question.buttons[2].text, "E");
  }
  Frames(3);
  EXPECT_FALSE(form_->Finished());
  // This answer ends the program with exit code 0.
  TScriptedDialogs dialogs({1});
  form_->CloseBox();
  EXPECT_TRUE(form_->Finished());
  EXPECT_EQ(form_->ExitCode(), 0);
}

TEST_F(MainForm, CloseBoxWithALabelRunsItAndAMissingLabelAsksInstead) {
  auto files = GameFiles();
  files["System\\etc\\Game.dat"] += "FormCloseEventLabel=@@onclose\n";
  WriteGame(files);
  Boot();
  Frames(2);
  {
    TScriptedDialogs dialogs;
    // The label runs in the system script, which sets closed to 1, and no dialog is shown.
    form_->CloseBox();
    Frames(3);
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_FALSE(form_->Finished());
    EXPECT_EQ(form_->Engine()->SystemScript().Evaluate("closed").integer, 1);
  }
  // A label the script lacks makes the close box fall back to the question; the answer 1 then ends
  // the program.
  SystemConfig.FormCloseEventLabel = "@@nowhere";
  TScriptedDialogs dialogs({1});
  form_->CloseBox();
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_TRUE(form_->Finished());
}

// A game that answers the close box with its own label cannot while its movie
// plays: the window closes then.
TEST_F(MainForm, CloseBoxDuringAMovieClosesTheWindowEvenWithALabel) {
  auto files = GameFiles();
  files["System\\etc\\Game.dat"] += "FormCloseEventLabel=@@onclose\n";
  files["StartUp.s"] = "@@reset\n@@top\n\\scp,show\n\\l,\"clip.mkv\"\n\\p\n\\clk\n";
  WriteGame(files);
  // A 100-frame, 32 by 24 movie without sound still plays after 20 frames, which the assertion
  // checks before the close box is pressed.
  test::TMovieSpec spec;
  spec.width = 32;
  spec.height = 24;
  spec.frames = 100;
  spec.sound = false;
  fs::create_directories(folder_.Path() / "GameData" / "movie");
  ASSERT_TRUE(test::WriteMovie(folder_.Path() / "GameData" / "movie" / "clip.mkv", spec));
  Boot();
  Frames(20);
  ASSERT_TRUE(form_->Engine()->MoviePlaying());
  {
    TScriptedDialogs dialogs;
    form_->CloseBox();
    EXPECT_TRUE(form_->Finished());
    EXPECT_TRUE(dialogs.Shown().empty());
  }
}

TEST_F(MainForm, TheWayOutSavesTheSettingsAndDropsTheBackupSave) {
  WriteGame(GameFiles());
  Boot();
  Frames(2);
  const fs::path config = folder_.Path() / "GameData" / "System" / "config.txt";
  // Start-up has already written config.txt, so the backup checked below can only come from the
  // shutdown write.
  EXPECT_TRUE(fs::exists(config)); // written once at start-up already
  SystemConfig.FPSLimit = 33;
  fs::create_directories(folder_.Path() / "SaveData");
  std::ofstream(folder_.Path() / "SaveData" / "BackUpSaveData.svd") << "x";
  std::ofstream(folder_.Path() / "SaveData" / "keep.svd") << "x";
  // Destroying the form runs the way out: config.txt is rewritten with a .bak beside it, and of
  // the two saves only BackUpSaveData.svd is removed.
  form_.reset();
  EXPECT_TRUE(fs::exists(config.string() + ".bak"));
  std::ifstream in(config);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("FPSLimit=33"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_.Path() / "SaveData" / "BackUpSaveData.svd"));
  EXPECT_TRUE(fs::exists(folder_.Path() / "SaveData" / "keep.svd"));
}

TEST_F(MainForm, ForcedWindowModeIsWhatIsSaved) {
  WriteGame(GameFiles());
  fs::create_directories(folder_.Path() / "GameData" / "System");
  // Game.dat's ConfigForceWindowMode overrides this FullScreen=1. The start-up write saves the
  // forced 0 back.
  std::ofstream(folder_.Path() / "GameData" / "System" / "config.txt") << "FullScreen=1\n";
  Boot();
  ASSERT_TRUE(form_->Started());
  EXPECT_EQ(SystemConfig.FullScreen, 0);
  std::ifstream in(folder_.Path() / "GameData" / "System" / "config.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("FullScreen=0"), std::string::npos);
}

// The start-up sets the display up for the window and once more for the
// chosen mode, and waits only for the screen to settle into full screen.
TEST_F(MainForm, StartUpSetsTheDisplayUpTwiceAndWaitsOnlyForFullScreen) {
  struct TCase {
    int fullScreen;
    uint64_t waitedMs;
  };
  for (const TCase& c : {TCase{0, 0}, TCase{1, 100}}) {
    SCOPED_TRACE(c.fullScreen);
    auto files = GameFiles();
    // This Game.dat has no ConfigForceWindowMode, so config.txt's FullScreen takes effect.
    files["System\\etc\\Game.dat"] = "ScreenWidth=320\nScreenHeight=240\nConfigStartupSkip=True\n";
    WriteGame(files);
    fs::create_directories(folder_.Path() / "GameData" / "System");
    std::ofstream(folder_.Path() / "GameData" / "System" / "config.txt") << "FullScreen=" << c.fullScreen << "\n";
    // Reset per case so each boot's two device set-ups are counted alone. Full screen adds a 100
    // ms wait on the test clock; window mode adds none.
    platform_.display.devicesMade = 0;
    const uint64_t before = clock_.NowMs();
    Boot();
    ASSERT_TRUE(form_->Started());
    EXPECT_EQ(platform_.display.FullScreen(), c.fullScreen == 1);
    EXPECT_EQ(platform_.display.devicesMade, 2);
    EXPECT_EQ(clock_.NowMs() - before, c.waitedMs);
    form_.reset();
    ClosePacks();
  }
}

// A step of the loop that fails in every frame, outside the engine's own
// frame, stops the scripts once per distinct failure and still lets the
// frames run out, so a bounded headless run ends and reports the error.
TEST_F(MainForm, ALoopStepThatFailsEveryFrameIsLoggedOncePerFailureAndTheFramesStillEnd) {
  struct Case {
    const char* step;
    std::vector<std::string> failures; // thrown in turn, one a frame
  };
  const Case cases[] = {
      {"input", {"the input is gone"}},
      {"output", {"the disk is full"}},
      {"output", {"the disk is full", "the pipe is closed"}},
  };
  for (const Case& c : cases) {
    WriteGame(GameFiles());
    Boot();
    ASSERT_TRUE(form_->Started());
    ResetErrorLog();
    ErrorRaised = false;
    size_t thrown = 0;
    // Throws the case's failures in rotation, one per call; with two failures they alternate every
    // frame.
    const auto fail = [&](int64_t) { throw std::runtime_error(c.failures[thrown++ % c.failures.size()]); };
    TProgramLoop::TSteps steps;
    (std::string(c.step) == "input" ? steps.input : steps.output) = fail;
    // The loop is bound to 20 frames. The 10000-turn cap keeps a loop that never ends from hanging
    // the test.
    TProgramLoop loop(*form_, steps, &clock_, 20);
    int turns = 0;
    while (turns < 10000 && loop.Turn()) ++turns;
    EXPECT_EQ(loop.Frames(), 20) << c.step;
    for (const std::string& failure : c.failures) {
      const std::string line = "[ERROR]:" + failure;
      // Each distinct failure is logged exactly once, though it is thrown every frame.
      EXPECT_EQ(std::count(ErrorLogLines().begin(), ErrorLogLines().end(), line), 1) << c.step << " " << failure;
    }
    EXPECT_TRUE(loop.StoppedOnError()) << c.step;
    EXPECT_NE(loop.ErrorReport().find(c.failures.front()), std::string::npos) << loop.ErrorReport();
    form_.reset();
    ClosePacks();
  }
}

TEST_F(MainForm, TrayFollowsTheModeAndMinimisingPausesWhenAsked) {
  auto files = GameFiles();
  files["System\\etc\\Game.dat"] += "MinimizeSystemStop=1\n";
  WriteGame(files);
  Boot();
  // The tray comes a second into the game, after the first pictures.
  Frames(1);
  EXPECT_EQ(platform_.tray, nullptr);
  // Low byte 1 is the mode shown here. The tray is made only once a second has passed, hence the
  // 1000 ms advance.
  SystemConfig.TaskTrayMode = 0x101; // the low byte is the mode
  clock_.Advance(1000);
  Frames(1);
  ASSERT_NE(platform_.tray, nullptr);
  EXPECT_TRUE(platform_.tray->shown);
  EXPECT_EQ(platform_.tray->tip, "Test Game");
  // Frames stop while minimised and run again once restored.
  platform_.appWindow->minimized = true;
  // The form only notices the minimised window on a later turn, so one turn runs 600 ms on before
  // counting frames.
  clock_.Advance(600);
  form_->Idle();
  EXPECT_EQ(FramesRunIn(100), 0);
  // Item 0 of the tray menu restores the window. Frames then run again after one more turn.
  platform_.tray->menu.at(0).action(); // "表示" restores the window
  EXPECT_FALSE(platform_.appWindow->minimized);
  clock_.Advance(600);
  form_->Idle();
  EXPECT_GT(FramesRunIn(100), 0);
  EXPECT_EQ(platform_.tray->menu[0].text, Sjis("表示"));
}

// The desktop's tray (and the line saying it is missing) waits for a mode
// that shows an icon; the menu set before then reaches it.
TEST_F(MainForm, TheDesktopsTrayIsAskedForOnlyOnceAModeWantsAnIcon) {
  WriteGame(GameFiles());
  Boot();
  // Low byte 0: a mode without an icon, so no tray is asked for even after the one-second delay.
  SystemConfig.TaskTrayMode = 0x100; // mode 0
  Frames(1);
  clock_.Advance(1000);
  Frames(2);
  ASSERT_NE(platform_.appWindow, nullptr);
  EXPECT_EQ(platform_.traysAsked, 0);
  SystemConfig.TaskTrayMode = 1;
  Frames(1);
  EXPECT_EQ(platform_.traysAsked, 1);
  ASSERT_NE(platform_.tray, nullptr);
  EXPECT_TRUE(platform_.tray->shown);
  ASSERT_EQ(platform_.tray->menu.size(), 1u);
  EXPECT_EQ(platform_.tray->menu[0].text, Sjis("表示"));
  // Switching to other modes later reuses the tray already made, so it is asked for only once.
  SystemConfig.TaskTrayMode = 0;
  Frames(1);
  SystemConfig.TaskTrayMode = 2;
  Frames(1);
  EXPECT_EQ(platform_.traysAsked, 1);
}

TEST_F(MainForm, WithoutATrayHostMinimisingStillPausesAndTheTaskbarButtonStays) {
  auto files = GameFiles();
  files["System\\etc\\Game.dat"] += "MinimizeSystemStop=1\n";
  WriteGame(files);
  platform_.noTrayHost = true;
  Boot();
  ASSERT_NE(platform_.appWindow, nullptr);
  // With no tray to restore the window, the taskbar button must stay while minimised, or the
  // window could not be brought back.
  SystemConfig.TaskTrayMode = 2; // would hide the button while minimised, with an icon to come back by
  Frames(1);
  clock_.Advance(1000); // past the second the tray waits for
  Frames(1);
  platform_.appWindow->minimized = true;
  clock_.Advance(600);
  form_->Idle();
  EXPECT_EQ(FramesRunIn(100), 0);
  EXPECT_TRUE(platform_.appWindow->button);
  platform_.appWindow->minimized = false;
  clock_.Advance(600);
  form_->Idle();
  EXPECT_GT(FramesRunIn(100), 0);
}

TEST_F(MainForm, UseGamePadStartsThePadThreadWithTheGamepadFile) {
  WriteGame(GameFiles());
  folder_.Write("GameData/System/config.txt", "UseGamePad=1\r\n");
  folder_.Write("GameData/System/config_pad.txt", "Button1=65\r\n");
  // Button 0 pressed at 128; config_pad.txt maps Button1 to key 65. The pad thread runs on real
  // time, so the test polls the input queue with real sleeps for up to 2 s.
  platform_.joysticks->Attach("pad")->reading.buttons[0] = 128;
  Boot();
  ASSERT_TRUE(form_->Started());
  bool pressed = false;
  for (int i = 0; i < 400 && !pressed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const TInputEvent& e : SystemInputQueue().TakeAll()) pressed = pressed || e == TInputEvent::KeyDown(65);
  }
  EXPECT_TRUE(pressed);
  form_.reset();
}

TEST_F(MainForm, GamePadsOnlyWithUseGamePadAndAFailedSubsystemIsNoScriptFault) {
  // Neither 0 nor 2 turns pads on: only UseGamePad=1 asks the platform for joysticks.
  for (const int use : {0, 2}) {
    WriteGame(GameFiles());
    folder_.Write("GameData/System/config.txt", "UseGamePad=" + std::to_string(use) + "\r\n");
    Boot();
    ASSERT_TRUE(form_->Started());
    EXPECT_EQ(platform_.joysticksMade, 0) << use;
    form_.reset();
  }
  folder_.Write("GameData/System/config.txt", "UseGamePad=1\r\n");
  // The joystick start fails, yet the game runs and writes no ERRORLOG.txt.
  platform_.joysticks->FailStart("no joystick support");
  Boot();
  ASSERT_TRUE(form_->Started());
  EXPECT_EQ(platform_.joysticksMade, 1);
  Frames(10);
  EXPECT_FALSE(form_->Finished());
  EXPECT_FALSE(fs::exists(folder_.Path() / "ERRORLOG.txt"));
}

// A game whose settings name the test plug-in (as "DLL\calc.so", class Calc)
// and a Windows library, and whose script makes a Calc object and asks it.
std::map<std::string, std::string> PlugInGame() {
  // The script creates a calc object and calls its \echo. n and t then take the plug-in's answers
  // from ResultInt[1] and ResultStr[2].
  auto files = GameFiles();
  files["System\\etc\\Game.dat"] += "DLLObject[0]=DLL\\game.dll,Game\nDLLObject[1]=DLL\\calc.so,Calc\n";
  files["StartUp.s"] = "@@reset\n@@top\n\\gvar,int,n\n\\gvar,str,t\n\\var,calc,c\n\\scp,c\n\\echo,5,\"five\"\n"
                       "\\cal,n=ResultInt[1]\n\\cal,t=ResultStr[2]\n@@loop\n\\wait,10\n\\go,\"@@loop\"\n";
  return files;
}

class PlugInMainForm : public MainForm {
protected:
  PlugInMainForm() {
    WriteGame(PlugInGame());
    fs::create_directories(folder_.Path() / "DLL");
    // The built test plug-in is copied in as the game's DLL\calc.so. game.dll is made to look like
    // a Windows library, so the engine skips it with the kWindowsSkipped line.
    fs::copy_file(fs::path(VEL_BINARY_DIR) / "lib" / "vel_test_plugin.so", folder_.Path() / "DLL" / "calc.so");
    folder_.Write("DLL/game.dll", std::string("MZ\x90\0", 4) + std::string(100, '\0'));
  }
  // Boots and runs a few frames; what went to standard error meanwhile.
  std::string Run(bool allowPlugIns) {
    testing::internal::CaptureStderr();
    Boot(allowPlugIns);
    if (form_->Started()) Frames(3);
    return testing::internal::GetCapturedStderr();
  }
  // The plug-in logs its calls to plugin_events.txt; without that file the result is empty.
  std::string Events() const {
    return fs::exists(folder_.Path() / "plugin_events.txt") ? folder_.Read("plugin_events.txt") : "";
  }
};

constexpr const char* kWindowsSkipped =
    "vel: plug-in DLLObject[0] DLL\\game.dll (class Game) skipped: a Windows library, which this engine cannot load\n";

TEST_F(PlugInMainForm, AllowedPlugInObjectsAnswerTheScriptAndGoAwayAfterTheEngine) {
  EXPECT_EQ(Run(true), kWindowsSkipped);
  ASSERT_TRUE(form_->Started());
  TVelScript& script = form_->Engine()->GameScript();
  EXPECT_EQ(script.Evaluate("n").integer, 5);
  EXPECT_EQ(script.Evaluate("t").text, "five");
  EXPECT_FALSE(fs::exists(folder_.Path() / "ERRORLOG.txt"));
  EXPECT_EQ(Events(), "initialize calc.so\ncreate 1\nop 1 5 \\echo\necho 5 five\n");
  form_.reset();
  // Destroy and finalize show up only after the form has gone.
  EXPECT_EQ(Events(), "initialize calc.so\ncreate 1\nop 1 5 \\echo\necho 5 five\ndestroy 1\nfinalize calc.so\n");
}

TEST_F(PlugInMainForm, WithoutTheSwitchNothingLoadsTheGameRunsAndTheClassIsNotCreated) {
  EXPECT_EQ(Run(false), std::string(kWindowsSkipped) +
                            "vel: plug-in DLLObject[1] DLL\\calc.so (class Calc) skipped: plug-ins are allowed only "
                            "with --allow-plugins\n");
  ASSERT_TRUE(form_->Started());
  EXPECT_FALSE(form_->Finished());
  EXPECT_EQ(Events(), "");
  // Without the switch the script's object creation fails and is logged, but the game keeps
  // running.
  const std::string log = folder_.Read("ERRORLOG.txt");
  EXPECT_NE(log.find(Sjis("Objectの生成に失敗しました：0_c,0")), std::string::npos) << log;
}

// Without ConfigStartupSkip the start-up menu shows before the devices: its
// start writes the choices into config.txt and the game runs; its quit saves
// the settings and ends the program without a message; not shown at all (no
// display, a headless run) the game starts with the settings as they are.
class StartupMenuAtStart : public MainForm {
protected:
  void WriteGameWithMenu() {
    auto files = GameFiles();
    // Without ConfigStartupSkip the start-up menu is shown. config.txt starts at FPSLimit 40 and
    // Interlace 0.
    files["System\\etc\\Game.dat"] = "ScreenWidth=320\nScreenHeight=240\nGameTitle=Test Game\n";
    WriteGame(files);
    folder_.Write("GameData/System/config.txt", "FPSLimit=40\r\nInterlace=0\r\n");
  }
  std::string SavedConfig() { return folder_.Read("GameData/System/config.txt"); }
};

TEST_F(StartupMenuAtStart, StartWritesTheChoicesAndRunsTheGame) {
  WriteGameWithMenu();
  // Box index 1 stands for the saved 40 and index 3 for 80, as the expected 80 shows.
  TScriptedForm<TStartupMenu> menu({[](TStartupMenu& model) {
    EXPECT_EQ(model.BoxIndex(TStartupMenu::TBox::FPSLimit), 1);
    model.ChooseBox(TStartupMenu::TBox::FPSLimit, 3);
    model.StartGame();
    return TStartupMenu::Start;
  }});
  Boot();
  EXPECT_EQ(menu.Opened(), 1);
  ASSERT_TRUE(form_->Started());
  EXPECT_EQ(SystemConfig.FPSLimit, 80);
  EXPECT_NE(SavedConfig().find("FPSLimit=80"), std::string::npos) << SavedConfig();
}

TEST_F(StartupMenuAtStart, ItsGamePadButtonOpensTheGamePadSettingsOverThePadFile) {
  WriteGameWithMenu();
  folder_.Write("GameData/System/config_pad.txt", "Button1=-1\r\n");
  // The pad file's Button1=-1 shows as box 1. Speed position 7 is saved as Speed=700.
  TScriptedForm<TPadMenu> pad({[](TPadMenu& model) {
    EXPECT_EQ(model.Box(0), 1); // the file's left click
    model.SetSpeedPosition(7);
    return 1;
  }});
  TScriptedForm<TStartupMenu> menu({[](TStartupMenu& model) {
    model.PadSettings();
    model.StartGame();
    return TStartupMenu::Start;
  }});
  Boot();
  EXPECT_EQ(pad.Opened(), 1);
  EXPECT_NE(folder_.Read("GameData/System/config_pad.txt").find("Speed=700"), std::string::npos);
}

TEST_F(StartupMenuAtStart, QuitSavesTheSettingsAndEndsQuietly) {
  WriteGameWithMenu();
  TScriptedDialogs dialogs;
  // Quit ends the program with code 0 and no dialog. Only the interlace choice is written, so
  // FPSLimit stays 40.
  TScriptedForm<TStartupMenu> menu({[](TStartupMenu& model) {
    model.ChooseBox(TStartupMenu::TBox::FPSLimit, 3);
    model.ChooseBox(TStartupMenu::TBox::Interlace, 1);
    return TStartupMenu::Quit;
  }});
  Boot();
  EXPECT_TRUE(form_->Finished());
  EXPECT_FALSE(form_->Started());
  EXPECT_EQ(form_->ExitCode(), 0);
  EXPECT_TRUE(dialogs.Shown().empty());
  // Only the interlace box writes at once.
  EXPECT_NE(SavedConfig().find("FPSLimit=40"), std::string::npos) << SavedConfig();
  EXPECT_NE(SavedConfig().find("Interlace=1"), std::string::npos) << SavedConfig();
}

TEST_F(StartupMenuAtStart, NotShownStartsWithTheSettingsAsTheyAre) {
  WriteGameWithMenu();
  // With forms headless the menu cannot open. The game starts with config.txt's 40 and says why on
  // standard error.
  SetFormsHeadless(true);
  testing::internal::CaptureStderr();
  Boot();
  const std::string said = testing::internal::GetCapturedStderr();
  SetFormsHeadless(false);
  ASSERT_TRUE(form_->Started());
  EXPECT_EQ(SystemConfig.FPSLimit, 40);
  EXPECT_NE(said.find("start-up menu: not shown without a display"), std::string::npos) << said;
}

TEST_F(StartupMenuAtStart, SkippedByTheGame) {
  // GameFiles sets ConfigStartupSkip, so the scripted menu is never opened.
  WriteGame(GameFiles());
  TScriptedForm<TStartupMenu> menu;
  Boot();
  EXPECT_EQ(menu.Opened(), 0);
  EXPECT_TRUE(form_->Started());
}

} // namespace
} // namespace vel
