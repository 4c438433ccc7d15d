#pragma once
#include "base/data_access.h"
#include "objects/dialogs/file_chooser.h"
#include "script/interpreter/label_log.h"
#include "shell/config_apply.h"
#include "shell/engine_screens.h"
#include "shell/engine_window.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDirectXPack;
class TInput;
class TKSGX7;
class TAnimationSoundChannels;
class TMessageVoiceChannels;
class TScriptSoundManager;
class TSound;
class TVelScript;
class TEngineGraphic;
class TSpecialImages;

// The engine's modes: what each frame runs.
enum class TEngineMode : uint8_t {
  Idle = 0,
  ExitConfirm = 1,
  Quit = 2,
  NoHandler = 3,
  ResetConfirm = 4,
  GameScript = 5,
  SystemScript = 6,
  Menu = 7,
  Backlog = 8,
  SaveScreen = 9,
  LoadScreen = 10,
  Config = 11,
};

// The diagnostic overlay drawn over the frame.
enum class TOverlayState : uint8_t {
  None = 0,
  Stopped = 1,
  SingleStep = 2,
  ScriptError = 3,
};

// The system screens the engine drives; null members keep the stand-ins (the
// save/load screen: the engine's own).
struct TEngineScreens {
  std::unique_ptr<TEngineMenu> Menu;
  std::unique_ptr<TEngineBacklogScreen> Backlog;
  std::unique_ptr<TEngineFileSelect> FileSelect;
  std::unique_ptr<TEngineConfig> Config;
  std::unique_ptr<TEngineMovie> Movie;
};

// The engine object: owns the game and system scripts, the input state and
// the system screens, paces frames, runs the mode machine, acts on the
// scripts' requests, draws the stopped and script-error overlays and keeps
// the window caption. Main thread only.
class TVelSystem {
public:
  explicit TVelSystem(TEngineWindow& window, TEngineScreens screens = {});
  ~TVelSystem();
  TVelSystem(const TVelSystem&) = delete;
  TVelSystem& operator=(const TVelSystem&) = delete;

  // The scripts' movie is playing (not paused, stopped or ended).
  bool MoviePlaying() const;

  // Creates the scripts, the input state and the screens over the display of
  // the pack; false when a script cannot be initialised.
  bool Setup(TDirectXPack& pack);
  // Applies the configuration, resets and runs "@@top" of "StartUp.s" once
  // the lines of "@@reset" have run. Nothing before Setup.
  void Start();
  // Resets both scripts and the screens and runs "@@reset" of "StartUp.s".
  // Nothing before Setup.
  void Reset();
  // One idle call: runs a frame when one is due, else sleeps until it is (at
  // most 100 ms). The mode after the frame; Idle when no frame ran. The program ends when it answers Quit.
  // An exception in the frame (memory that ran out included) is logged once
  // and stops the engine behind the script-error overlay until a reset.
  TEngineMode RunFrame();
  // Sleeps until the next frame is due (at most 100 ms), so that the window's
  // events are pumped once, just before it; nothing before Setup.
  void WaitForFrame();
  void Paint() { Render(true); }
  // Presents the current frame to the display (every row when forced).
  void Render(bool force);
  void SetMode(TEngineMode mode, int32_t parameter);
  // The system script in mode 6, else the game script.
  TVelScript& CurrentScript();
  // Runs a label of "SysStartUp.s" in the system script; false for an empty label.
  bool CallSystemLabel(std::string_view label);
  void SetActive(bool active);
  // Leaves full screen first, then minimises the window.
  void Minimize();
  // The save shortcuts. Each goes back to the game script, and once its
  // operation succeeded runs its continue label as an event call of the game
  // script (see RunContinueLabel). A quick save that cannot be written is
  // reported. Selection load asks first and changes nothing on no.
  void QuickSave();
  void QuickLoad();
  void SelectionLoad();
  void SceneReturn();

  TEngineMode Mode() const { return mode_; }
  uint32_t FramesInMode() const { return framesInMode_; }
  TOverlayState Overlay() const { return overlay_; }
  // The parts Setup makes; the main window resets the input when it is activated.
  TVelScript& GameScript() { return *gameScript_; }
  TVelScript& SystemScript() { return *systemScript_; }
  TInput& Input() { return *input_; }
  // The sound manager; null without a sound component.
  TSound* SoundManager() { return soundManager_.get(); }

private:
  void RunFrameBody(int32_t elapsedMs);
  void StopOnException(std::exception_ptr error);
  void DoScriptFrame(int32_t elapsedMs);
  void ActOnRequest(TVelScript& script);
  void DoExitConfirm();
  void DoQuit();
  void DoResetConfirm();
  void DoMenu(int32_t elapsedMs);
  void DoBacklog(int32_t elapsedMs);
  void DoFileSelect(int32_t elapsedMs, int32_t form);
  void DoConfig();
  void BackToGame();
  // The game script calls the label as an event call (it returns to where the
  // script was) when the running script file has it; "*Name" is the script's
  // label "@@Name". Nothing otherwise.
  void RunContinueLabel(std::string_view label);
  void RunModeHandler(int32_t elapsedMs);
  void DrawOverlay();
  void DrawOverlayTexts(const std::string& title, const std::vector<std::string>& lines, int32_t lineStep);
  void UpdateCaption(int32_t elapsedMs, int32_t costMs);
  void WatchResetSection();
  void StopWatchingResetSection();
  void GoToTopAfterResetSection();
  void PresentGraphic(bool force);
  void PresentCellDraw(bool force);
  TEngineGraphic& CurrentGraphic();
  // 1000 / Max(FPSLimit, 10) rounded up; 0 while skipping or fast-forwarding.
  int32_t FrameTimeMs() const;

  TEngineWindow& window_;
  TEngineScreens screens_;
  TConfigApply configApply_;
  bool setUp_ = false;
  bool active_ = false;
  TDirectXPack* pack_ = nullptr;
  TKSGX7* display_ = nullptr;
  // The sound manager over the pack's sound component, or silence without one.
  std::unique_ptr<TSound> soundManager_;
  std::unique_ptr<TScriptSoundManager> scriptSound_;
  // Key sounds and lip-sync of the scripts' animations.
  std::unique_ptr<TAnimationSoundChannels> animationSound_;
  // Message windows' voices on the stream channels.
  std::unique_ptr<TMessageVoiceChannels> messageVoice_;
  TNullScriptSound nullSound_;
  std::unique_ptr<TInput> input_;
  // The files the player chose in the open file chooser in this run, which a
  // file import may read; the scripts and the special pictures use it.
  TChosenFiles chosenFiles_;
  TLabelLog readFileLog_;
  TLabelLog readLineLog_;
  std::unique_ptr<TVelScript> gameScript_;
  std::unique_ptr<TVelScript> systemScript_;
  TEngineGraphic* gameGraphic_ = nullptr;   // owned by the game script
  TEngineGraphic* systemGraphic_ = nullptr; // owned by the system script
  TEngineMode mode_ = TEngineMode::Idle;
  TOverlayState overlay_ = TOverlayState::None;
  // An exception stopped the frames: no mode handler runs until a reset.
  bool faulted_ = false;
  uint32_t framesInMode_ = 0;
  int32_t modeParam_ = 0;
  int64_t lastFrameTime_ = 0;
  int32_t captionTime_ = 0;
  int32_t frameCost_ = 0;
  // A fresh start runs the lines of "@@reset" before going to "@@top": set
  // while the game script is inside that section, `resetSectionLeft_` once
  // it has reached the next label or jumped away.
  bool topPending_ = false;
  bool resetSectionLeft_ = false;
  std::function<void(const std::string&, int32_t)> readerLineEvent_;
  // Serves the "$$$" pictures through the data layer's hooks while the engine lives.
  std::unique_ptr<TSpecialImages> specialImages_;
  // The data hooks installed before Setup, given back at the end.
  bool hooksInstalled_ = false;
  TExistsHook previousExistsHook_;
  TOpenHook previousOpenHook_;
};

} // namespace vel
