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
#include "shell/vel_system.h"
#include "script/interpreter/vel_script.h"

namespace vel {

namespace {

constexpr int32_t kFrameArgumentInterlaced = 1;
constexpr int32_t kNoPriorityLimit = 65535;

int32_t FrameArgument() { return SystemConfig.Interlace == 1 ? kFrameArgumentInterlaced : 0; }

bool OfferedToSystemScript(ScriptRequest request) {
  return request != ScriptRequest::ResetNow && request != ScriptRequest::Custom &&
         request != ScriptRequest::GameScript && request != ScriptRequest::Stop;
}

} // namespace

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

void TVelSystem::DoScriptFrame(int32_t elapsedMs) {
  if (overlay_ != TOverlayState::None) return;
  TVelScript& script = CurrentScript();
  TScriptTakeOverHooks& hooks = script.TakeOverHooks();
  if (hooks.Test && hooks.Test()) {
    CurrentGraphic().Graphic().DrawList().ResetFrame();
    if (hooks.TakeOver) hooks.TakeOver();
    if (hooks.AfterFrame) hooks.AfterFrame();
    return;
  }
  input_->Update();
  script.Update(elapsedMs, true);
  script.DrawScene(FrameArgument(), true, kNoPriorityLimit);
  if (script.SystemRequest() == ScriptRequest::None) Render(false);
  if (&script == gameScript_.get()) GoToTopAfterResetSection();
  ActOnRequest(script);
}

void TVelSystem::ActOnRequest(TVelScript& script) {
  const ScriptRequest request = script.SystemRequest();
  const std::string label = script.RequestLabel();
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
  case ScriptRequest::Config: SetMode(TEngineMode::Config, -1); break;
  case ScriptRequest::ConfigVolume: SetMode(TEngineMode::Config, 1); break;
  case ScriptRequest::ConfigVoice: SetMode(TEngineMode::Config, 2); break;
  case ScriptRequest::SceneReturn:
    if (script.CanSceneReturn()) script.SceneReturn();
    break;
  case ScriptRequest::Custom:
    // Without a label the system script would stand still on a jump error.
    if (label.empty()) {
      WriteErrorLog("[ERROR]:" + Sjis("システムスクリプトを呼ぶラベルがありません"));
    } else {
      CallSystemLabel(label);
    }
    break;
  case ScriptRequest::GameScript:
    systemScript_->Reset();
    script.ClearInputMode();
    SetMode(TEngineMode::GameScript, 0);
    gameGraphic_->Graphic().InvalidateAll();
    break;
  case ScriptRequest::Minimize: Minimize(); break;
  case ScriptRequest::Stop: overlay_ = TOverlayState::Stopped; break;
  case ScriptRequest::None:
  case ScriptRequest::QuickSave:
  case ScriptRequest::QuickLoad:
  case ScriptRequest::SelectLoad: break;
  }
}

void TVelSystem::DoExitConfirm() {
  input_->SetCursorHideTime(0);
  Render(true);
  const bool yes = AskYesNo("", MessageText("EXIT_Text"), MessageText("EXIT_Yes"), MessageText("EXIT_no")) == 1;
  SetMode(yes ? TEngineMode::Quit : TEngineMode::GameScript, 0);
}

void TVelSystem::DoQuit() {
  gameScript_->ClearInputMode();
  SetMode(TEngineMode::Idle, 0);
}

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
    lastFrameTime_ = static_cast<int64_t>(NowMs());
  }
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
  case 14:
  case 15:
  case 16: backToScript(); break;
  case 17:
    if (game.CanSceneReturn()) game.SceneReturn();
    backToScript();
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
  case TEngineFileSelect::kChosen:
    if (form == TEngineFileSelect::kSaveForm) {
      gameScript_->SaveGame(screen.ChosenFile(), true);
    } else if (gameScript_->SaveFileExists(screen.ChosenFile())) {
      gameScript_->LoadGame(screen.ChosenFile());
    }
    SetMode(TEngineMode::GameScript, 0);
    gameScript_->SkipFrameTime();
    return;
  default:
    SetMode(TEngineMode::GameScript, 0);
    Render(true);
    screen.Close();
    gameScript_->SkipFrameTime();
    return;
  }
}

void TVelSystem::DoConfig() {
  input_->SetCursorHideTime(0);
  Render(true);
  gameScript_->ClearInputMode();
  screens_.Config->ShowModal(modeParam_);
  SetMode(TEngineMode::GameScript, 0);
  Render(true);
}

} // namespace vel
