/*
 * Runs the main form against a real SDL window in a temporary game folder. TDesktop gives the form
 * an SDL display, SDL window events and an indicator tray, and the loop pumps both event sources
 * until the form reports Finished. Once the form is idle, the test reads the window title and
 * pushes an SDL close event. The scripted dialog then answers 1 to the quit question, which must
 * end the form with exit code 0 and no error log. The globals the game changes are restored at the
 * end.
 */
#include "shell/main_form.h"

#include "base/data_access.h"
#include "base/error_log.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/system_data.h"
#include "platform/dialogs.h"
#include "platform/indicator_tray.h"
#include "platform/sdl_app_window.h"
#include "platform/sdl_display.h"
#include "platform/sdl_window_events.h"
#include "support/folder_guards.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vel {
namespace {

namespace fs = std::filesystem;

// The desktop platform as the program uses it: an SDL window, GTK's events and
// a StatusNotifier tray.
class TDesktop final : public TFormPlatform {
public:
  TDisplayDevice& Display() override { return display; }
  TSoundBackend SoundBackend() const override { return TSoundBackend::Sdl; }
  std::unique_ptr<TTrayBackend> MakeTray() override { return TIndicatorTray::Create({}); }
  std::unique_ptr<TAppWindow> MakeAppWindow() override { return std::make_unique<TSdlAppWindow>(display.Window()); }
  bool WindowActive() const override { return events.HasFocus(); }
  void SetIcon(const std::string&) override {}

  TSdlDisplay display;
  TSdlWindowEvents events;
};

// The real window under Xvfb in CI; skipped without an X display.
TEST(Window, OpensWithTheGameTitleAndAScriptedExitAnswerClosesIt) {
  // Without DISPLAY there is no X server for SDL to open a window on.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  // The dummy audio driver lets SDL start without a sound device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::TTempDir folder;
  test::TInFolder inFolder(folder.Path());
  // Saved so the global settings and message text that loading the game changes can be put back at
  // the end.
  const TSystemData savedConfig = SystemConfig;
  const std::string savedMessages = MessageTable.Text();
  SetErrorLogFolder(folder.Path());
  // bg 65280 is 0x00FF00, which is why the first back-buffer pixel is expected to be the opaque
  // 0xFF00FF00.
  test::BuildPack(folder.Path() / "GameData", 0,
                  {{"StartUp.s", "@@reset\n\\scp,eff\n\\bg,65280\n@@top\n@@loop\n\\wait,10\n\\go,\"@@loop\"\n"},
                   {"SysStartUp.s", "@@top\n"},
                   {"System\\etc\\Game.dat", "ScreenWidth=320\nScreenHeight=240\nGameTitle=Window Game\nConfigStartupSkip=True\n"},
                   {"System\\etc\\Message.Dat", "APPCLOSE_Text=Quit?\n"}});
  int exitCode = -1;
  {
    TDesktop desktop;
    TMainForm form(desktop);
    TScriptedDialogs dialogs({1});
    std::string title;
    bool closeSent = false;
    while (!form.Finished()) {
      desktop.display.PumpEvents();
      PumpDesktopEvents();
      // Forwards a close request from the window events to the form as a press of its close box.
      if (desktop.events.TakeCloseRequest()) form.CloseBox();
      // closeSent makes the close event go out only once, the first time the form is idle.
      if (form.Idle() && !closeSent) {
        title = SDL_GetWindowTitle(desktop.display.Window());
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = SDL_GetWindowID(desktop.display.Window());
        SDL_PushEvent(&close);
        closeSent = true;
      }
    }
    EXPECT_EQ(title, "Window Game");
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].message, "Quit?");
    EXPECT_EQ(desktop.display.BackBuffer()->Pixels()[0], 0xFF00FF00u);
    exitCode = form.ExitCode();
  }
  EXPECT_EQ(exitCode, 0);
  // No ERRORLOG.txt means nothing was logged into the folder passed to SetErrorLogFolder.
  EXPECT_FALSE(fs::exists(folder.Path() / "ERRORLOG.txt"));
  ClosePacks();
  SetErrorLogFolder({});
  SetApplicationTitle({});
  MessageTable.SetText(savedMessages);
  SystemConfig = savedConfig;
}

} // namespace
} // namespace vel
