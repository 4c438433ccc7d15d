/*
 * Runs each frame in the handler of the current engine mode and carries out what the scripts
 * request. A script frame updates the input and the running script, draws its scene and presents
 * it only when no request is pending; ActOnRequest then turns the request into a mode change or a
 * direct action. The menu, backlog and file-select handlers open their screen on the first frame
 * in their mode (framesInMode_ == 1), draw it while it stays open and close it on leaving. The
 * confirmations and the config screen are modal and finish within one frame. The save shortcuts
 * share BackToGame and RunContinueLabel, so a continue label runs only after the engine is back in
 * the game script.
 */
#include "base/error_log.h"
#include "base/system_data.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "devices/directx_pack.h"
#include "devices/input_state.h"
#include "imaging/draw/draw_list.h"
#include "platform/clock.h"
#include "platform/sjis.h"
#include "shell/engine_graphic.h"
#include "shell/quick_load_form.h"
#include "shell/quick_save.h"
#include "script/saves/save_folder.h"
#include "shell/vel_system.h"
#include "script/interpreter/vel_script.h"

namespace vel {

namespace {

// DrawScene's frame argument when interlacing is configured; see FrameArgument.
constexpr int32_t kFrameArgumentInterlaced = 1;
// The priority limit DrawScene gets in every script frame.
constexpr int32_t kNoPriorityLimit = 65535;

// Continue labels of the shortcuts; RunContinueLabel turns "*OnQuickSave" into "@@OnQuickSave"
// before the game script calls it.
constexpr std::string_view kOnQuickSave = "*OnQuickSave";
constexpr std::string_view kOnQuickLoad = "*OnQuickLoad";
constexpr std::string_view kOnSelectLoad = "*OnSelectLoad";
constexpr std::string_view kOnSceneReturn = "*OnSceneReturn";

// Shown when a save cannot be written, both from the quick save and from the save screen.
void ReportSaveFailed() { ShowMessageDialog("%%%app", MessageText("WriteSaveFileError"), MessageText("OK")); }

// Only Interlace == 1 gives the interlaced argument; any other setting draws with 0.
int32_t FrameArgument() { return SystemConfig.Interlace == 1 ? kFrameArgumentInterlaced : 0; }

// ActOnRequest first tries the request's label in the system script and handles a request itself
// only when that call answers false. ResetNow, Custom, GameScript and Stop are never offered and
// always reach the switch.
bool OfferedToSystemScript(ScriptRequest request) {
  return request != ScriptRequest::ResetNow && request != ScriptRequest::Custom &&
         request != ScriptRequest::GameScript && request != ScriptRequest::Stop;
}

} // namespace

// SystemScript shares DoScriptFrame with GameScript because CurrentScript picks the system script
// in mode 6; Idle and NoHandler run nothing.
void TVelSystem::RunModeHandler(int32_t elapsedMs) {
  switch (mode_) {
  case TEngineMode::ExitConfirm: DoExitConfirm(); break;
  case TEngineMode::Quit: DoQuit(); break;
  case TEngineMode::ResetConfirm: DoResetConfirm(); break;
  case TEngineMode::GameScript:
  case TEngineMode::SystemScript: DoScriptFrame(elapsedMs); break;
  case TEngineMode::Menu: DoMenu(elapsedMs); break;
  case TEngineMode::Backlog: DoBacklog(elapsedMs); break;
  case TEngineMode::SaveScreen: DoFileSelect(elapsedMs, TEngineFileSelect::kSaveForm); break;
  case TEngineMode::LoadScreen: DoFileSelect(elapsedMs, TEngineFileSelect::kLoadForm); break;
  case TEngineMode::Config: DoConfig(); break;
  case TEngineMode::Idle:
  case TEngineMode::NoHandler: break;
  }
}

// While an overlay is up the script is not advanced and no request is acted on.
void TVelSystem::DoScriptFrame(int32_t elapsedMs) {
  if (overlay_ != TOverlayState::None) return;
  TVelScript& script = CurrentScript();
  TScriptTakeOverHooks& hooks = script.TakeOverHooks();
  // A take-over hook replaces the whole frame: the draw list starts a fresh frame, TakeOver and
  // AfterFrame run, and input, scene and requests are left untouched.
  if (hooks.Test && hooks.Test()) {
    CurrentGraphic().Graphic().DrawList().ResetFrame();
    if (hooks.TakeOver) hooks.TakeOver();
    if (hooks.AfterFrame) hooks.AfterFrame();
    return;
  }
  input_->Update();
  script.Update(elapsedMs, true);
  script.DrawScene(FrameArgument(), true, kNoPriorityLimit);
  // With a request pending, presenting is left to what follows; otherwise only the changed rows
  // are presented (force false).
  if (script.SystemRequest() == ScriptRequest::None) Render(false);
  // Only the game script runs the fresh-start "@@reset" section, so only it is checked for having
  // left it.
  if (&script == gameScript_.get()) GoToTopAfterResetSection();
  ActOnRequest(script);
}

void TVelSystem::ActOnRequest(TVelScript& script) {
  const ScriptRequest request = script.SystemRequest();
  const std::string label = script.RequestLabel();
  // A system-script label that ran takes the request over entirely.
  if (OfferedToSystemScript(request) && CallSystemLabel(label)) return;
  switch (request) {
  case ScriptRequest::Quit: SetMode(TEngineMode::Quit, 0); break;
  case ScriptRequest::Exit: SetMode(TEngineMode::ExitConfirm, 0); break;
  case ScriptRequest::Menu: SetMode(TEngineMode::Menu, 0); break;
  case ScriptRequest::Backlog: SetMode(TEngineMode::Backlog, 0); break;
  case ScriptRequest::ScreenMode: pack_->ToggleFullScreen(); break;
  case ScriptRequest::ApplyConfig: configApply_.ApplyConfig(); break;
  case ScriptRequest::Reset: SetMode(TEngineMode::ResetConfirm, 0); break;
  case ScriptRequest::ResetNow: Reset(); break;
  case ScriptRequest::SaveScreen: SetMode(TEngineMode::SaveScreen, 0); break;
  case ScriptRequest::LoadScreen: SetMode(TEngineMode::LoadScreen, 0); break;
  // -1 asks for the full config screen, 1 and 2 for the volume and voice parts; DoConfig hands
  // modeParam_ to ShowModal.
  case ScriptRequest::Config: SetMode(TEngineMode::Config, -1); break;
  case ScriptRequest::ConfigVolume: SetMode(TEngineMode::Config, 1); break;
  case ScriptRequest::ConfigVoice: SetMode(TEngineMode::Config, 2); break;
  case ScriptRequest::QuickSave: QuickSave(); break;
  case ScriptRequest::QuickLoad: QuickLoad(); break;
  case ScriptRequest::SelectLoad: SelectionLoad(); break;
  case ScriptRequest::SceneReturn: SceneReturn(); break;
  case ScriptRequest::Custom:
    // Without a label the system script would stand still on a jump error.
    if (label.empty()) {
      WriteErrorLog("[ERROR]:" + Sjis("システムスクリプトを呼ぶラベルがありません"));
    } else {
      CallSystemLabel(label);
    }
    break;
  // The system script is reset so it starts from scratch next time, and the game graphic is
  // invalidated so the whole game scene is drawn again.
  case ScriptRequest::GameScript:
    systemScript_->Reset();
    script.ClearInputMode();
    SetMode(TEngineMode::GameScript, 0);
    gameGraphic_->Graphic().InvalidateAll();
    break;
  case ScriptRequest::Minimize: Minimize(); break;
  // Only the overlay is set; DoScriptFrame then returns early every frame until it is cleared.
  case ScriptRequest::Stop: overlay_ = TOverlayState::Stopped; break;
  case ScriptRequest::None: break;
  }
}

// The cursor is shown and the frame forced out before the modal question. An answer of 1 is yes;
// any other answer goes back to the game script.
void TVelSystem::DoExitConfirm() {
  input_->SetCursorHideTime(0);
  Render(true);
  const bool yes = AskYesNo("", MessageText("EXIT_Text"), MessageText("EXIT_Yes"), MessageText("EXIT_no")) == 1;
  SetMode(yes ? TEngineMode::Quit : TEngineMode::GameScript, 0);
}

// Runs on a later frame than the one that set Quit and leaves the engine in Idle.
void TVelSystem::DoQuit() {
  gameScript_->ClearInputMode();
  SetMode(TEngineMode::Idle, 0);
}

// Whatever the answer the game script mode follows; a yes resets first.
void TVelSystem::DoResetConfirm() {
  input_->SetCursorHideTime(0);
  Render(true);
  if (AskYesNo("", MessageText("RESET_Text"), MessageText("RESET_Yes"), MessageText("RESET_no")) == 1) Reset();
  SetMode(TEngineMode::GameScript, 0);
}

void TVelSystem::DoMenu(int32_t elapsedMs) {
  input_->SetCursorHideTime(0);
  input_->Update();
  TVelScript& game = *gameScript_;
  if (framesInMode_ == 1) {
    game.ClearInputMode();
    screens_.Menu->Open();
    // Frame timing restarts from the moment the menu opened.
    lastFrameTime_ = static_cast<int64_t>(NowMs());
  }
  // Only the low seven bits carry the action; 0 keeps the menu open.
  const int32_t action = screens_.Menu->Update(elapsedMs) & 0x7F;
  // Leaving the menu closes it, which has the game scene drawn anew.
  if (action != 0) screens_.Menu->Close();
  const auto backToScript = [this] { SetMode(TEngineMode::GameScript, 0); };
  switch (action) {
  case 0:
    screens_.Menu->Draw();
    Render(false);
    break;
  case 1: backToScript(); break;
  case 2: SetMode(TEngineMode::LoadScreen, 0); break;
  case 3: SetMode(TEngineMode::SaveScreen, 0); break;
  case 4: SetMode(TEngineMode::Backlog, 0); break;
  // Actions 5 to 9 change the game script's input mode only when the script allows that mode, and
  // return to the script either way.
  case 5:
    // Text: the message windows show again.
    if (game.InputMode() == ScriptInputMode::View) game.SetInputMode(ScriptInputMode::Normal);
    backToScript();
    break;
  case 6:
    if (game.CanView()) game.SetInputMode(ScriptInputMode::View);
    backToScript();
    break;
  case 7:
    if (game.CanSkip()) game.SetInputMode(ScriptInputMode::Skip);
    backToScript();
    break;
  case 8:
    if (game.CanAuto()) game.SetInputMode(ScriptInputMode::Auto);
    backToScript();
    break;
  case 9:
    if (game.CanReadSkip()) game.SetInputMode(ScriptInputMode::ReadSkip);
    backToScript();
    break;
  case 10:
    pack_->ToggleFullScreen();
    backToScript();
    break;
  case 11: SetMode(TEngineMode::Config, -1); break;
  case 12: SetMode(TEngineMode::ExitConfirm, 0); break;
  case 13: SetMode(TEngineMode::ResetConfirm, 0); break;
  // Quick save and quick load return to the game script themselves through BackToGame.
  case 14: QuickSave(); break;
  case 15: QuickLoad(); break;
  case 16:
    // Returning first matters here: SelectionLoad and SceneReturn return early without BackToGame
    // when there is nothing to load or return to.
    backToScript();
    SelectionLoad();
    break;
  case 17:
    backToScript();
    SceneReturn();
    break;
  default:
    backToScript();
    game.SkipFrameTime();
    break;
  }
}

void TVelSystem::DoBacklog(int32_t elapsedMs) {
  input_->SetCursorHideTime(0);
  input_->Update();
  if (framesInMode_ == 1) {
    gameScript_->ClearInputMode();
    screens_.Backlog->Open();
    lastFrameTime_ = static_cast<int64_t>(NowMs());
  }
  // Update answers true once the backlog is left.
  if (screens_.Backlog->Update(elapsedMs)) {
    SetMode(TEngineMode::GameScript, 0);
    Render(true);
    screens_.Backlog->Close();
    gameScript_->SkipFrameTime();
  } else {
    screens_.Backlog->Draw();
    Render(false);
  }
}

// form only picks the layout the screen opens with; what happens on a choice follows the screen's
// ChosenOperation.
void TVelSystem::DoFileSelect(int32_t elapsedMs, int32_t form) {
  input_->SetCursorHideTime(0);
  input_->Update();
  TEngineFileSelect& screen = *screens_.FileSelect;
  if (framesInMode_ == 1) {
    gameScript_->ClearInputMode();
    screen.Open(form);
    lastFrameTime_ = static_cast<int64_t>(NowMs());
  }
  switch (screen.Update(elapsedMs)) {
  case TEngineFileSelect::kOpen:
    screen.Draw();
    Render(false);
    return;
  case TEngineFileSelect::kChosen: {
    const std::string file = screen.ChosenFile();
    const bool save = screen.ChosenOperation() == TEngineFileSelect::kSaveForm;
    const std::string label = screen.ContinueLabel();
    // Closed first: the screen is neither in the saved game nor in its thumbnail.
    screen.Close();
    bool done = false;
    if (save) {
      done = gameScript_->SaveGame(file, true);
      if (!done) ReportSaveFailed();
    } else if (gameScript_->SaveFileExists(file)) {
      done = gameScript_->LoadGame(file);
    }
    BackToGame();
    if (done) RunContinueLabel(label);
    return;
  }
  // Any other answer cancels: back to the game script with the whole frame presented.
  default:
    SetMode(TEngineMode::GameScript, 0);
    Render(true);
    screen.Close();
    gameScript_->SkipFrameTime();
    return;
  }
}

void TVelSystem::BackToGame() {
  SetMode(TEngineMode::GameScript, 0);
  gameScript_->SkipFrameTime();
}

// Example: "*OnQuickLoad" becomes "@@OnQuickLoad"; a label without the star is passed unchanged.
void TVelSystem::RunContinueLabel(std::string_view label) {
  const std::string name = label.starts_with('*') ? "@@" + std::string(label.substr(1)) : std::string(label);
  gameScript_->CallEventSub(name, "");
}

void TVelSystem::QuickSave() {
  const std::string name = GetQuickSaveFileName();
  // An empty file name counts as a failed save and is reported like one.
  const bool saved = !name.empty() && gameScript_->SaveGame(name, true);
  if (!saved) ReportSaveFailed();
  BackToGame();
  if (saved) RunContinueLabel(kOnQuickSave);
}

void TVelSystem::QuickLoad() {
  const std::string name = RunQuickLoadForm();
  // An empty name means nothing was picked: nothing loads and no label runs, but the engine still
  // goes back to the game script.
  const bool loaded = !name.empty() && gameScript_->LoadGame(name);
  BackToGame();
  if (loaded) RunContinueLabel(kOnQuickLoad);
}

void TVelSystem::SelectionLoad() {
  // Without a selection save nothing happens, not even a return to the game script.
  if (!gameScript_->SaveFileExists(kSelectSaveFileName)) return;
  if (AskYesNo("", MessageText("SelectLoad_Text"), MessageText("SelectLoad_Yes"), MessageText("SelectLoad_no")) != 1)
    return;
  const bool loaded = gameScript_->LoadGame(kSelectSaveFileName);
  BackToGame();
  if (loaded) RunContinueLabel(kOnSelectLoad);
}

void TVelSystem::SceneReturn() {
  // With no scene to return to the mode is left as it was.
  if (!gameScript_->CanSceneReturn()) return;
  const bool returned = gameScript_->SceneReturn();
  BackToGame();
  if (returned) RunContinueLabel(kOnSceneReturn);
}

void TVelSystem::DoConfig() {
  input_->SetCursorHideTime(0);
  // The frame is forced out before the modal screen and again afterwards, so the whole picture is
  // presented once the dialog closes.
  Render(true);
  gameScript_->ClearInputMode();
  screens_.Config->ShowModal(modeParam_);
  SetMode(TEngineMode::GameScript, 0);
  Render(true);
}

} // namespace vel
