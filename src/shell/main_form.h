#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/display_device.h"
#include "platform/joysticks.h"
#include "platform/sound_device.h"
#include "platform/tray_backend.h"
#include "shell/engine_window.h"

namespace vel {

class TDirectXPack;
class TFontSlots;
class TKSAX7;
class TKSGX7;
class TKSIXEX7;
class TVelDLLCustomObject;
class TJoyToMouse;
class TLateTray;
class TPrintScreenLock;
class TTaskTray;
class TVelSystem;

// What the main form runs on: its window, the sound output, the desktop's
// tray and the pump of the window system's events.
class TFormPlatform {
public:
  virtual ~TFormPlatform() = default;
  virtual TDisplayDevice& Display() = 0;
  virtual TSoundBackend SoundBackend() const = 0;
  // Where a headless run writes the mixed sound; empty for none.
  virtual std::filesystem::path WavPath() const { return {}; }
  // Made once the window exists; nullptr where the desktop has none.
  virtual std::unique_ptr<TTrayBackend> MakeTray() = 0;
  virtual std::unique_ptr<TAppWindow> MakeAppWindow() = 0;
  // The machine's joysticks, for the gamepad setting; SDL's raw joysticks work
  // with or without a display.
  virtual std::unique_ptr<TJoysticks> MakeJoysticks() { return MakeSdlJoysticks(); }
  // The window where the engine draws has the focus.
  virtual bool WindowActive() const = 0;
  // The window's and the tray's icon from an icon file's bytes; a file that
  // is not an icon is ignored.
  virtual void SetIcon(const std::string& icoBytes) = 0;
};

// The main window and the program's life: the start-up sequence that brings
// every part up in order, one engine frame per idle turn, the close box's
// question and the orderly end. Main thread only.
class TMainForm final : public TEngineWindow {
public:
  // The game's plug-in libraries are loaded only when `allowPlugIns` is set.
  explicit TMainForm(TFormPlatform& platform, bool allowPlugIns = false);
  // The end of the program: the settings saved, the backup save deleted, and
  // every part taken down whether or not start-up finished.
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // One turn of the main loop: start-up on the first, then one engine frame
  // when due. True when a frame ran.
  bool Idle();
  // Sleeps until the engine's next frame is due; nothing before start-up.
  void WaitForFrame();
  // The player pressed the window's close box.
  void CloseBox();
  // Ends the program as the close question's exit button does, without asking.
  void Quit();
  // The program should end now.
  bool Finished() const { return finished_; }
  // 0 after a normal end; 1 after a start-up failure or a broken pack.
  int ExitCode() const { return exitCode_; }
  bool Started() const { return started_; }

  TVelSystem* Engine() { return engine_.get(); }
  TKSAX7* Sound() { return sound_.get(); }
  TKSGX7& Display() { return *display_; }
  TTaskTray* Tray() { return tray_.get(); }

  uint32_t Color() const override { return color_; }
  void SetColor(uint32_t color) override { color_ = color; }
  bool IsActiveWindow() const override;
  void SetCaption(std::string_view caption) override;
  void MinimizeWindow() override;
  void Terminate() override { Fail(); }
  TFontSlotTarget* FontSlots() override;
  TVelDLLCustomObject* PlugIns() override { return plugIns_.get(); }

private:
  bool StartUp();
  bool LoadGameSettings();
  // Shows a start-up failure and ends the program.
  bool FailWith(std::string_view message, std::string_view okText);
  bool FailWithKey(std::string_view key);
  void Fail();
  void AskExitQuestion();
  void TrayMinimize(bool minimized);
  void MakeTaskTray();
  void UpdateTaskTray();
  // Opens the pads and runs the gamepad thread with the gamepad file's settings.
  void StartGamePads();

  TFormPlatform& platform_;
  std::unique_ptr<TPrintScreenLock> screenshotLock_;
  std::unique_ptr<TKSGX7> display_;
  std::unique_ptr<TKSAX7> sound_;
  std::unique_ptr<TDirectXPack> pack_;
  std::unique_ptr<TFontSlots> fontSlots_;
  // Outlives the engine, whose scripts hold its instances.
  std::unique_ptr<TVelDLLCustomObject> plugIns_;
  std::unique_ptr<TVelSystem> engine_;
  std::unique_ptr<TAppWindow> appWindow_;
  std::unique_ptr<TLateTray> trayBackend_;
  std::unique_ptr<TTaskTray> tray_;
  bool trayAsked_ = false; // the desktop's tray was asked for
  bool trayHost_ = false;  // the desktop has a notification area for the icon
  std::unique_ptr<TJoysticks> joysticks_;
  std::unique_ptr<TKSIXEX7> ksix_;
  std::unique_ptr<TJoyToMouse> joyToMouse_;
  uint32_t color_ = 0x02000000;
  bool allowPlugIns_ = false;
  bool started_ = false;
  bool trayMade_ = false;
  uint64_t startedMs_ = 0;
  bool inIdle_ = false;
  bool closing_ = false;
  bool finished_ = false;
  int exitCode_ = 0;
};

} // namespace vel
