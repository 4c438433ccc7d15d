#include "shell/vel_system.h"

#include "base/data_access.h"
#include "base/error_log.h"
#include "base/font_settings.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/settings_files.h"
#include "base/system_data.h"
#include "base/table_math.h"
#include "devices/directx_pack.h"
#include "devices/input_state.h"
#include "devices/ksax7.h"
#include "devices/ksgx7.h"
#include "devices/ogg_data.h"
#include "devices/sound_manager.h"
#include "imaging/image/caches.h"
#include "imaging/draw/interlace.h"
#include "objects/animation_sound_channels.h"
#include "objects/file_io_lib.h"
#include "objects/controls/button_lib.h"
#include "objects/image_lib.h"
#include "objects/controls/image_scroll_bar.h"
#include "objects/messages/message_lib.h"
#include "objects/messages/message_voice.h"
#include "objects/controls/object_widgets.h"
#include "objects/vel_dll_custom_object.h"
#include "platform/clock.h"
#include "platform/sjis.h"
#include "script/commands/command_handlers.h"
#include "script/commands/install_commands.h"
#include "script/commands/log_backlog.h"
#include "script/commands/script_image.h"
#include "script/interpreter/system_keys.h"
#include "script/commands/script_sound.h"
#include "script/interpreter/vel_script.h"
#include "shell/engine_graphic.h"
#include "shell/engine_backlog.h"
#include "shell/engine_menu.h"
#include "shell/engine_file_select.h"
#include "shell/engine_movie.h"
#include "shell/engine_stand_ins.h"
#include "shell/program_error_report.h"
#include "shell/special_images.h"
#include "shell/vel_config_form.h"

#include <algorithm>
#include <exception>

namespace vel {

namespace {

constexpr int32_t kMinFpsLimit = 10;
constexpr int32_t kMaxWaitMs = 100;
constexpr int64_t kMaxElapsedMs = 500;
constexpr int32_t kCaptionPeriodMs = 1000;

template <class T, class StandIn>
void KeepOrStandIn(std::unique_ptr<T>& part) {
  if (!part) part = std::make_unique<StandIn>();
}

// Every data table that is present, read into the settings and the random table.
void ReadSetupTables() {
  if (auto stream = OpenDataStreamLogged("system\\etc\\RandomTable.dat")) LoadRandomTable(stream.get());
  if (auto stream = OpenDataStreamLogged("system\\voice\\voicedata.dat")) ReadVoiceData(SystemConfig, stream.get());
  if (auto stream = OpenDataStreamLogged("system\\font\\fontdata.dat")) ReadFontData(SystemConfig, stream.get());
}

constexpr std::string_view kGoToTop = "\\go,\"@@top\",\"StartUp.s\"";

// The frame time the caption's load figure divides by: never 0.
int32_t CaptionFrameTimeMs() { return std::max(1000 / std::max(SystemConfig.FPSLimit, kMinFpsLimit), 1); }

} // namespace

TVelSystem::TVelSystem(TEngineWindow& window, TEngineScreens screens) : window_(window), screens_(std::move(screens)) {
  KeepOrStandIn<TEngineMenu, TStandInMenu>(screens_.Menu);
  KeepOrStandIn<TEngineBacklogScreen, TStandInBacklogScreen>(screens_.Backlog);
  KeepOrStandIn<TEngineMovie, TEngineMoviePlayer>(screens_.Movie);
}

TVelSystem::~TVelSystem() {
  if (hooksInstalled_) {
    SetExistsHook(previousExistsHook_);
    SetOpenHook(previousOpenHook_);
  }
  SetScriptFontReloader(nullptr);
  // The system script refers to the game script as its host: it goes first.
  systemScript_.reset();
  gameScript_.reset();
  // The scripts' pictures and sounds have gone back to the caches by now.
  FreeARGB8888Manager();
  FreeWaveDataManager();
}

bool TVelSystem::Setup(TDirectXPack& pack) {
  pack_ = &pack;
  display_ = &pack.Display();
  // The special images come first; names they do not serve go to the hooks
  // installed before the engine (a host's in-memory files), then the data.
  if (!hooksInstalled_) {
    previousExistsHook_ = ExistsHook();
    previousOpenHook_ = OpenHook();
    hooksInstalled_ = true;
  }
  SetExistsHook([this](const std::string& name) {
    if (specialImages_ && specialImages_->Exists(name)) return true;
    return previousExistsHook_ && previousExistsHook_(name);
  });
  SetOpenHook([this](const std::string& name) -> std::unique_ptr<TMemoryStream> {
    if (specialImages_)
      if (auto stream = specialImages_->Open(name)) return stream;
    return previousOpenHook_ ? previousOpenHook_(name) : nullptr;
  });
  ReadSetupTables();

  input_ = std::make_unique<TInput>(display_->Device());
  // Animations load their pictures and sounds through the shared caches.
  SetOggPcmDecoder([](TStream& stream) { return DecodeOggToStream(stream); });
  CreateABMPManagers();

  TObjectFactories factories;
  if (TKSAX7* device = pack.Sound()) {
    soundManager_ = std::make_unique<TSound>(*device, SystemConfig.StreamLength);
    scriptSound_ = std::make_unique<TScriptSoundManager>(*soundManager_);
    animationSound_ = std::make_unique<TAnimationSoundChannels>(*soundManager_);
    messageVoice_ = std::make_unique<TMessageVoiceChannels>(soundManager_->Streams());
    factories.StreamChannels = &scriptSound_->StreamChannels();
    factories.EffectChannels = &scriptSound_->EffectChannels();
  }
  // Images play their animations' key sounds and lip-sync on the sound manager.
  TImageOwner imageOwner;
  if (soundManager_) {
    imageOwner.sound = animationSound_.get();
    imageOwner.voice = messageVoice_.get();
    imageOwner.voiceChannels = soundManager_->Streams().ChannelCount();
    imageOwner.effectChannels = soundManager_->Effects().ChannelCount();
  }
  factories.Presentation = [imageOwner](TVelScript& script, ObjectKind kind) -> std::unique_ptr<TPresentationObject> {
    if (kind == ObjectKind::Image || kind == ObjectKind::SysImage) return std::make_unique<TImageLib>(imageOwner);
    if (kind == ObjectKind::ScrollBar) return std::make_unique<TImageScrollBar>(imageOwner);
    if (kind == ObjectKind::Button || kind == ObjectKind::SysButton) return std::make_unique<TButtonLib>(imageOwner);
    if (kind == ObjectKind::Message) return MakeScriptMessageWindow(imageOwner, script.Backlog());
    return nullptr;
  };

  factories.NameValueFile = [](TVelScript&) -> std::unique_ptr<TNameValueFile> { return std::make_unique<TFileIOLib>(); };
  if (TVelDLLCustomObject* plugIns = window_.PlugIns())
    factories.PlugIn = [plugIns](TVelScript&, std::string_view className) { return plugIns->Create(className); };

  screens_.Movie->Attach(display_, pack.Sound() ? pack.Sound()->Device() : nullptr);
  // A movie covering the screen leaves the objects recording; they are rebuilt when it ends.
  screens_.Movie->OnCoverStarted = [this] {
    for (TVelScript* script : {gameScript_.get(), systemScript_.get()})
      if (script) script->Objects().RememberAll();
  };
  screens_.Movie->OnCoverEnded = [this] {
    for (TVelScript* script : {gameScript_.get(), systemScript_.get()})
      if (script) script->Objects().RestoreAll();
  };
  // The scene the movie was drawn over comes back whole as soon as its picture
  // goes, also in the middle of a script's step: a dialog the script opens next
  // shows over the scene, not over the movie's last picture.
  screens_.Movie->OnPictureGone = [this] { Render(true); };

  TScriptEnvironment environment;
  environment.MainForm = &window_;
  environment.Sound = scriptSound_ ? static_cast<TScriptSound*>(scriptSound_.get()) : &nullSound_;
  environment.Movie = screens_.Movie.get();
  environment.ReadFileLog = &readFileLog_;
  environment.ReadLineLog = &readLineLog_;
  environment.Input = input_.get();
  environment.ChosenFiles = &chosenFiles_;

  const auto makeScript = [&](TEngineGraphic*& graphicSlot) {
    auto script = std::make_unique<TVelScript>();
    InstallStandardCommands(script->Commands(), factories);
    if (soundManager_) InstallSoundCommands(script->Commands(), *soundManager_);
    auto graphic = std::make_unique<TEngineGraphic>(imageOwner);
    graphic->Graphic().SetScreenSize(SystemConfig.ScreenWidth, SystemConfig.ScreenHeight);
    // A freeze below a priority captures the scene drawn up to it, without cursors.
    graphic->Graphic().OnCapture = [target = script.get()](int32_t priority) { target->DrawScene(0, false, priority); };
    graphicSlot = graphic.get();
    script->SetGraphic(std::move(graphic));
    script->SetCursorImages(std::make_unique<TScriptImageLib>(imageOwner), std::make_unique<TScriptImageLib>(imageOwner));
    // What a run to position shows while it skips ahead; without the file it shows nothing.
    auto sceneSkip = std::make_unique<TScriptImageLib>(imageOwner);
    sceneSkip->Image().LoadFile("System\\SceneSkip\\SceneSkip.b");
    script->SetSceneSkipImage(std::move(sceneSkip));
    script->SetSystemKeys(std::make_unique<TVelSystemKey>(input_.get()));
    // Before any object exists: message windows keep the backlog they were made with.
    script->SetBacklog(std::make_unique<TLogDataBacklog>());
    script->SetWidgets(std::make_unique<TObjectWidgets>());
    return script;
  };
  gameScript_ = makeScript(gameGraphic_);
  if (!gameScript_->Initialize(environment)) return false;
  gameScript_->OnEngineReset = [this] { Reset(); };
  if (dynamic_cast<TStandInMenu*>(screens_.Menu.get()))
    screens_.Menu = std::make_unique<TEngineMenuScreen>(*gameScript_, *gameGraphic_, *input_, imageOwner,
                                                        [this](const std::string& label) { CallSystemLabel(label); });
  if (dynamic_cast<TStandInBacklogScreen*>(screens_.Backlog.get()))
    screens_.Backlog = std::make_unique<TEngineBacklog>(*gameScript_, *gameGraphic_, *input_, imageOwner);

  if (!screens_.FileSelect)
    screens_.FileSelect = std::make_unique<TEngineFileSelectScreen>(*gameScript_, *gameGraphic_, *input_, imageOwner);

  systemScript_ = makeScript(systemGraphic_);
  environment.Host = gameScript_.get();
  if (!systemScript_->Initialize(environment)) return false;
  specialImages_ = std::make_unique<TSpecialImages>(TSceneSource{gameScript_.get(), gameGraphic_},
                                                    TSceneSource{systemScript_.get(), systemGraphic_}, chosenFiles_);

  configApply_.Attach(pack_, soundManager_.get(), window_.FontSlots());
  if (!screens_.Config) screens_.Config = std::make_unique<TVelConfigForm>(configApply_);
  SetScriptFontReloader([fonts = window_.FontSlots()] {
    if (fonts) ApplyFontSettings(SystemConfig, *fonts);
  });
  configApply_.ApplyAtSetup();

  SetMode(TEngineMode::Idle, 0);
  active_ = true;
  captionTime_ = 0;
  frameCost_ = 0;
  // The first frame is due at once and counts one frame's time, not the time
  // since the clock's origin.
  lastFrameTime_ = static_cast<int64_t>(NowMs()) - FrameTimeMs();
  setUp_ = true;
  return true;
}

void TVelSystem::Start() {
  if (!setUp_) return;
  configApply_.ApplyConfig();
  input_->SetCursorHideTime(0);
  Reset();
  WatchResetSection();
}

void TVelSystem::Reset() {
  if (!setUp_) return;
  SetActive(true);
  ResetErrorLog();
  StopWatchingResetSection();
  systemScript_->Reset();
  gameScript_->Reset();
  screens_.Menu->Close();
  screens_.FileSelect->Close();
  screens_.Backlog->Close();
  if (soundManager_) soundManager_->ClearAll();
  screens_.Movie->Reset();
  SetMode(TEngineMode::GameScript, 0);
  gameScript_->ExecuteCommandString("\\go,\"@@reset\",\"StartUp.s\"");
  overlay_ = TOverlayState::None;
  faulted_ = false;
}

void TVelSystem::WatchResetSection() {
  TVelReader& reader = gameScript_->Reader();
  const int32_t label = reader.CurrentLabel();
  if (label < 0 || label >= static_cast<int32_t>(reader.Labels().size())) {
    // No "@@reset" to run: straight to the top.
    gameScript_->ExecuteCommandString(kGoToTop);
    return;
  }
  // The section ends at the first label line after its own.
  const int32_t start = reader.Labels()[static_cast<size_t>(label)].lineIndex;
  int32_t end = static_cast<int32_t>(reader.Lines().size());
  for (const TLabelData& other : reader.Labels()) {
    if (other.lineIndex > start) end = std::min(end, other.lineIndex);
  }
  if (reader.CurrentLine() >= end) {
    // An empty section: nothing to run before the top.
    gameScript_->ExecuteCommandString(kGoToTop);
    return;
  }
  topPending_ = true;
  resetSectionLeft_ = false;
  readerLineEvent_ = reader.OnLine;
  reader.OnLine = [this, resetKey = reader.Labels()[static_cast<size_t>(label)].key, start,
                   end](const std::string& key, int32_t lineOffset) {
    if (readerLineEvent_) readerLineEvent_(key, lineOffset);
    if (resetSectionLeft_) return;
    // Called as a line becomes current, before it runs: a line of another
    // label (a jump) or the next label's own line ends the section, and the
    // script stops stepping there for this frame; the top runs from the next.
    if (key != resetKey || start + lineOffset >= end) {
      resetSectionLeft_ = true;
      gameScript_->EndLinesThisFrame();
    }
  };
}

void TVelSystem::StopWatchingResetSection() {
  if (!topPending_) return;
  gameScript_->Reader().OnLine = std::move(readerLineEvent_);
  readerLineEvent_ = nullptr;
  topPending_ = false;
  resetSectionLeft_ = false;
}

void TVelSystem::GoToTopAfterResetSection() {
  if (!topPending_ || !resetSectionLeft_) return;
  StopWatchingResetSection();
  gameScript_->ExecuteCommandString(kGoToTop);
}

void TVelSystem::SetMode(TEngineMode mode, int32_t parameter) {
  mode_ = mode;
  modeParam_ = parameter;
  framesInMode_ = 0;
}

TVelScript& TVelSystem::CurrentScript() {
  return mode_ == TEngineMode::SystemScript ? *systemScript_ : *gameScript_;
}

TEngineGraphic& TVelSystem::CurrentGraphic() {
  return mode_ == TEngineMode::SystemScript ? *systemGraphic_ : *gameGraphic_;
}

bool TVelSystem::CallSystemLabel(std::string_view label) {
  if (label.empty() || !setUp_) return false;
  CurrentScript().ClearInputMode();
  SetMode(TEngineMode::SystemScript, 0);
  systemScript_->Reset();
  systemScript_->ExecuteCommandString("\\go,\"" + std::string(label) + "\",\"SysStartUp.s\"");
  systemGraphic_->Graphic().InvalidateAll();
  return true;
}

void TVelSystem::SetActive(bool active) {
  if (active == active_) return;
  if (soundManager_) soundManager_->SetActive(active);
  active_ = active;
}

void TVelSystem::Minimize() {
  if (display_ && display_->FullScreen()) pack_->ToggleFullScreen();
  window_.MinimizeWindow();
}

int32_t TVelSystem::FrameTimeMs() const {
  if (SystemConfig.SkipInProgress || SystemConfig.FastForward) return 0;
  // Rounded up: frames never come faster than the limit, and at most a
  // millisecond slower.
  const int32_t limit = std::max(SystemConfig.FPSLimit, kMinFpsLimit);
  return (1000 + limit - 1) / limit;
}

void TVelSystem::WaitForFrame() {
  if (!setUp_) return;
  const int64_t now = static_cast<int64_t>(NowMs());
  const int64_t due = lastFrameTime_ + FrameTimeMs();
  // Asleep until the frame is due (at most 100 ms, so the window's events are
  // still pumped). Spinning here instead would keep a core busy.
  if (now < due) SleepUntilMs(static_cast<uint64_t>(std::min<int64_t>(due, now + kMaxWaitMs)));
}

TEngineMode TVelSystem::RunFrame() {
  if (!setUp_) return TEngineMode::Idle;
  const int64_t now = static_cast<int64_t>(NowMs());
  if (now < lastFrameTime_ + FrameTimeMs()) {
    // Back to the loop once the frame is due, which pumps the events and calls again on time.
    WaitForFrame();
    return TEngineMode::Idle;
  }
  const auto elapsed = static_cast<int32_t>(std::clamp<int64_t>(now - lastFrameTime_, 1, kMaxElapsedMs));
  lastFrameTime_ = now;
  const int64_t frameStart = now;

  if (ErrorRaised) overlay_ = TOverlayState::ScriptError;
  const bool windowActive = window_.IsActiveWindow();
  if ((mode_ == TEngineMode::Config || overlay_ != TOverlayState::None) && !windowActive) return TEngineMode::Idle;
  if (!active_) return TEngineMode::Idle;

  try {
    // A fault on a sound thread stopped its sound there; here it stops the
    // scripts as any other fault does.
    if (TKSAX7* sound = pack_ ? pack_->Sound() : nullptr)
      if (std::exception_ptr fault = sound->TakeFault()) std::rethrow_exception(fault);
    ToggleInterlacePhase();
    RunFrameBody(elapsed);
    ++framesInMode_;
    const auto cost = static_cast<int32_t>(static_cast<int64_t>(NowMs()) - frameStart);
    frameCost_ = (frameCost_ + cost) / 2;
    UpdateCaption(elapsed, cost);
  } catch (...) {
    // A failed pack read, a broken picture or memory that ran out stops the
    // scripts, not the program.
    StopOnException(std::current_exception());
  }
  return mode_;
}

void TVelSystem::RunFrameBody(int32_t elapsedMs) {
  if (!faulted_) {
    RunModeHandler(elapsedMs);
    screens_.Movie->Update(elapsedMs);
  }
  DrawOverlay();
}

void TVelSystem::StopOnException(std::exception_ptr error) {
  overlay_ = TOverlayState::ScriptError;
  // Logged once: what failed does not run again, and the overlay shows it.
  if (faulted_) return;
  faulted_ = true;
  LogException(error);
  if (mode_ != TEngineMode::GameScript && mode_ != TEngineMode::SystemScript) return;
  try {
    WriteErrorLog(Sjis("[位置]:") + CurrentScript().Reader().GetPositionText());
  } catch (...) {
    // The error line is logged; only where the script stood is missing.
  }
}

void TVelSystem::UpdateCaption(int32_t elapsedMs, int32_t costMs) {
  captionTime_ += elapsedMs;
  if (captionTime_ <= kCaptionPeriodMs) return;
  const int32_t limit = SystemConfig.FPSLimit;
  const int32_t fps = std::min(limit, 1000 / elapsedMs);
  const int32_t cpu = std::min(frameCost_ * 100 / CaptionFrameTimeMs(), 100);
  std::string caption = ReplaceIgnoringCase(SystemConfig.FormCaption, "%%%fps", std::to_string(fps));
  caption = ReplaceIgnoringCase(caption, "%%%limit", std::to_string(limit));
  caption = ReplaceIgnoringCase(caption, "%%%cpu", std::to_string(cpu));
  window_.SetCaption(caption);
  captionTime_ = 0;
  frameCost_ = costMs;
}

bool TVelSystem::MoviePlaying() const { return screens_.Movie && screens_.Movie->State() == kMoviePlaying; }

void TVelSystem::Render(bool force) {
  if (!setUp_ || !pack_->Applied() || !display_->Initialized()) return;
  if (MoviePlaying()) return;

  TLockableSurface* backBuffer = display_->BackBuffer();
  TSurfaceDesc desc;
  if (backBuffer && backBuffer->Lock(desc)) {
    backBuffer->Unlock();
  } else {
    if (!window_.IsActiveWindow()) return;
    if (!display_->Reinitialize()) {
      ShowMessageDialog("", MessageText("BackBufferResetERROR"), MessageText("OK"));
      window_.Terminate();
      return;
    }
  }
  // The first present after a screen-mode change shows the whole frame.
  if (pack_->ModeChanged()) {
    force = true;
    pack_->SetModeChanged(false);
  }

  const int mode = static_cast<int>(mode_);
  if (mode_ == TEngineMode::GameScript || mode_ == TEngineMode::SystemScript) {
    TScriptTakeOverHooks& hooks = CurrentScript().TakeOverHooks();
    if (hooks.Test && hooks.Test()) {
      CurrentGraphic().Graphic().DrawList().ResetFrame();
      if (hooks.AfterFrame) hooks.AfterFrame();
      return;
    }
  }
  if (mode >= static_cast<int>(TEngineMode::Menu) && mode <= static_cast<int>(TEngineMode::LoadScreen)) {
    PresentCellDraw(force);
  } else {
    PresentGraphic(force);
  }
}

void TVelSystem::PresentGraphic(bool force) {
  CurrentGraphic().Graphic().Present(display_, force, SystemConfig.Interlace == 1 && !force);
}

void TVelSystem::PresentCellDraw(bool force) {
  CurrentGraphic().Graphic().DrawList().PresentToSurface(display_, force, SystemConfig.Interlace == 1 && !force);
}

} // namespace vel
