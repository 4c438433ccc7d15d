/*
 * Turns system input into script requests and input modes. GetKeyAction polls the hot keys;
 * DoKeyAction maps the action through lock-checked tables to a pending systemRequest_ or an
 * InputMode, or moves the cursor between cursor points. Clicks on system buttons go through
 * DoSystemButtonAction, and UpdateSystemButtonLocks refreshes each system button's lock and check
 * state from the lock bits and the current mode. The Can* queries, the scene return through \ret
 * and the already-read test used by read-skip live here as well.
 */
#include "script/interpreter/vel_script.h"

#include "base/sjis_text.h"
#include "base/system_data.h"
#include "devices/input_state.h"
#include "platform/clock.h"

namespace vel {

namespace {

using W = ScriptWaitState;

// Pressed system buttons are animated by this many milliseconds, and the thread sleeps as long, so
// the press is visible before its action.
constexpr int32_t kPressShowMs = 10;

// Links a key action to the lock bit that blocks it and the request it leaves.
struct TLockedAction {
  SystemAction action;
  int32_t lockBit;
  ScriptRequest request;
};

// DoKeyAction uses the first entry whose action matches.
constexpr TLockedAction kRequestActions[] = {
    {SystemAction::Menu, kLockMenu, ScriptRequest::Menu},
    {SystemAction::Log, kLockLog, ScriptRequest::Backlog},
    {SystemAction::Screen, kLockScreen, ScriptRequest::ScreenMode},
    {SystemAction::Reset, kLockReset, ScriptRequest::Reset},
    {SystemAction::Exit, kLockReset, ScriptRequest::Exit},  // exit is guarded by the reset bit
    {SystemAction::Load, kLockLoad, ScriptRequest::LoadScreen},
    {SystemAction::Save, kLockSave, ScriptRequest::SaveScreen},
    {SystemAction::Config, kLockConfig, ScriptRequest::Config},
    {SystemAction::Minimize, kLockMinimize, ScriptRequest::Minimize},
    {SystemAction::QuickSave, kLockSave, ScriptRequest::QuickSave},
    {SystemAction::QuickLoad, kLockLoad, ScriptRequest::QuickLoad},
    {SystemAction::SelectLoad, kLockLoad, ScriptRequest::SelectLoad},
    {SystemAction::SceneReturn, kLockJump, ScriptRequest::SceneReturn},
};

struct TModeAction {
  SystemAction action;
  int32_t lockBit;
  ScriptInputMode mode;
};

// These are the key actions that switch the input mode instead of leaving a request.
constexpr TModeAction kModeActions[] = {
    {SystemAction::View, kLockView, ScriptInputMode::View},
    {SystemAction::Auto, kLockAuto, ScriptInputMode::Auto},
    {SystemAction::Skip, kLockSkip, ScriptInputMode::Skip},
    {SystemAction::LogSkip, kLockSkip, ScriptInputMode::ReadSkip},
};

// System-button words that leave a request, and the request.
constexpr std::pair<std::string_view, ScriptRequest> kButtonRequests[] = {
    {"custom", ScriptRequest::Custom},
    {"screen", ScriptRequest::ScreenMode},
    {"log", ScriptRequest::Backlog},
    {"config", ScriptRequest::Config},
    {"configvolume", ScriptRequest::ConfigVolume},
    {"configvoice", ScriptRequest::ConfigVoice},
    {"menu", ScriptRequest::Menu},
    {"save", ScriptRequest::SaveScreen},
    {"load", ScriptRequest::LoadScreen},
    {"reset", ScriptRequest::Reset},
    {"exit", ScriptRequest::Exit},
    {"minimize", ScriptRequest::Minimize},
    {"quicksave", ScriptRequest::QuickSave},
    {"quickload", ScriptRequest::QuickLoad},
    {"selectload", ScriptRequest::SelectLoad},
    {"scenereturn", ScriptRequest::SceneReturn},
};

// System-button words that switch an input mode.
constexpr std::pair<std::string_view, ScriptInputMode> kButtonModes[] = {
    {"view", ScriptInputMode::View},
    {"auto", ScriptInputMode::Auto},
    {"skip", ScriptInputMode::Skip},
    {"logskip", ScriptInputMode::ReadSkip},
};

// System-button words locked by a bit of the lock word.
constexpr std::pair<std::string_view, int32_t> kButtonLocks[] = {
    {"screen", kLockScreen}, {"log", kLockLog},         {"config", kLockConfig},  {"menu", kLockMenu},
    {"save", kLockSave},     {"load", kLockLoad},       {"reset", kLockReset},    {"exit", kLockReset},
    {"minimize", kLockMinimize}, {"quicksave", kLockSave}, {"quickload", kLockLoad}, {"selectload", kLockLoad},
};

// System groups always receive mouse events; script groups receive them only during Stop and
// ButtonWait.
constexpr DrawGroupSet kSystemGroups = GroupBit(DrawGroup::SysImage) | GroupBit(DrawGroup::SysButton);
constexpr DrawGroupSet kScriptInputGroups =
    GroupBit(DrawGroup::Image) | GroupBit(DrawGroup::Message) | GroupBit(DrawGroup::Button);

} // namespace

SystemAction TVelScript::GetKeyAction(int32_t& parameter) {
  // parameter is reset on every call. An unknown action word returns None and leaves requestLabel_
  // as it was.
  parameter = 0;
  const std::optional<THotKeyHit> hit = systemKeys_->Poll();
  if (!hit) return SystemAction::None;
  const SystemAction action = SystemActionFromWord(hit->action);
  if (action == SystemAction::None) return action;
  requestLabel_ = hit->label;
  parameter = DecimalOrZero(hit->parameter);
  return action;
}

void TVelScript::DoKeyAction(SystemAction action, int32_t parameter) {
  for (const TLockedAction& entry : kRequestActions) {
    if (entry.action != action) continue;
    // A matching but locked action still returns, so it does nothing at all.
    if (!Locked(entry.lockBit)) systemRequest_ = entry.request;
    return;
  }
  for (const TModeAction& entry : kModeActions) {
    if (entry.action != action) continue;
    if (!Locked(entry.lockBit)) state_.InputMode = entry.mode;
    return;
  }
  switch (action) {
  case SystemAction::SelectLeft:
    MoveCursorLeft();
    break;
  case SystemAction::SelectRight:
    MoveCursorRight();
    break;
  case SystemAction::SelectUp:
    MoveCursorUp();
    break;
  case SystemAction::SelectDown:
    MoveCursorDown();
    break;
  case SystemAction::Custom:
    // parameter is tested as a bit mask. With CustomLockMask 4, parameter 4 is blocked and
    // parameter 2 passes.
    if ((state_.CustomLockMask & parameter) == 0) systemRequest_ = ScriptRequest::Custom;
    break;
  default:
    break;
  }
}

void TVelScript::ClearInputMode() {
  state_.InputMode = ScriptInputMode::Normal;
  // The skip flag is cleared together with the mode, so skipping stops within the same frame.
  SystemConfig.SkipInProgress = 0;
}

bool TVelScript::DoSystemButtonAction(int32_t x, int32_t y) {
  TVelObjectDataCustom* button = objects_.HitTest(state_.InputMask, x, y, GroupBit(DrawGroup::SysButton));
  if (!button) return false;
  // Only system buttons are advanced for the press display.
  objects_.UpdateAll(state_.InputMask, kPressShowMs, GroupBit(DrawGroup::SysButton));
  SleepMs(kPressShowMs);

  const std::string word = SJISLowerCase(widgets_->ButtonText(*button, 0));
  for (const auto& [text, request] : kButtonRequests) {
    if (word != text) continue;
    // The button's second text becomes the request's label.
    SetSystemRequest(request, widgets_->ButtonText(*button, 1));
    if (request == ScriptRequest::SelectLoad) SelectSaveExists(true);
    return true;
  }
  for (const auto& [text, mode] : kButtonModes) {
    if (word != text) continue;
    // A checked mode button switches back to Normal; an unchecked one selects its mode and becomes
    // checked.
    if (widgets_->ButtonChecked(*button)) {
      ClearInputMode();
      widgets_->SetButtonCheck(*button, false);
    } else {
      state_.InputMode = mode;
      widgets_->SetButtonCheck(*button, true);
    }
    return true;
  }
  // An unrecognised word returns false, so HandleClick goes on to the current wait.
  return false;
}

void TVelScript::UpdateSystemButtonLocks() {
  for (int i = 0; i < objects_.Count(); ++i) {
    TVelObjectDataCustom& button = *objects_.Item(i);
    if (button.Kind() != ObjectKind::SysButton) continue;
    const std::string word = SJISLowerCase(widgets_->ButtonText(button, 0));
    if (word.empty()) continue;

    bool done = false;
    // Buttons named in the lock table are locked by their bit and are never shown as checked.
    for (const auto& [text, bit] : kButtonLocks) {
      if (word != text) continue;
      widgets_->SetButtonLock(button, Locked(bit));
      widgets_->SetButtonCheck(button, false);
      done = true;
      break;
    }
    if (done) continue;
    for (const auto& [text, mode] : kButtonModes) {
      if (word != text) continue;
      // Mode buttons are locked when their Can* query fails, and checked only when allowed and
      // their mode is active.
      const bool allowed = mode == ScriptInputMode::View   ? CanView()
                           : mode == ScriptInputMode::Auto ? CanAuto()
                           : mode == ScriptInputMode::Skip ? CanSkip()
                                                           : CanReadSkip();
      widgets_->SetButtonLock(button, !allowed);
      widgets_->SetButtonCheck(button, allowed && state_.InputMode == mode);
      done = true;
      break;
    }
    if (done || word != "custom") continue;
    // A custom button is locked when its first integer shares a bit with CustomLockMask. Otherwise
    // it is checked when its second integer shares a bit with CustomCheckMask.
    if ((state_.CustomLockMask & widgets_->ButtonInt(button, 0)) != 0) {
      widgets_->SetButtonLock(button, true);
      widgets_->SetButtonCheck(button, false);
    } else {
      widgets_->SetButtonLock(button, false);
      widgets_->SetButtonCheck(button, (state_.CustomCheckMask & widgets_->ButtonInt(button, 1)) != 0);
    }
  }
}

void TVelScript::BroadcastMouseMove(int32_t x, int32_t y) {
  objects_.MouseMoveAll(state_.InputMask, x, y, kSystemGroups);
  const W state = CurrentRoutine().WaitState;
  if (state == W::Stop || state == W::ButtonWait) objects_.MouseMoveAll(state_.InputMask, x, y, kScriptInputGroups);
}

void TVelScript::BroadcastMouseButton(int32_t x, int32_t y) {
  objects_.MouseButtonAll(state_.InputMask, x, y, kSystemGroups);
  const W state = CurrentRoutine().WaitState;
  if (state == W::Stop || state == W::ButtonWait) {
    objects_.MouseButtonAll(state_.InputMask, x, y, kScriptInputGroups);
  }
}

void TVelScript::MoveCursor(int32_t dx, int32_t dy) {
  if (!input_) return;
  // The search starts at the current mouse position and is given the direction and the screen
  // size; the mouse is then moved to the point found.
  const TCursorPoint point = objects_.FindNearestCursorPoint(input_->MouseX(), input_->MouseY(), state_.InputMask,
                                                             SystemConfig.ScreenHeight, SystemConfig.ScreenWidth, dy, dx);
  input_->SetMousePos(point.x, point.y);
}

void TVelScript::SetWaitCursorMotion() {
  const TScriptRoutine& routine = CurrentRoutine();
  const ScriptInputMode mode = state_.InputMode;
  const bool normal = mode == ScriptInputMode::Normal;
  const bool automatic = mode == ScriptInputMode::Auto;
  // The motion is chosen from the wait state and the mode; a motion the cursor image lacks falls
  // back to "*Default".
  const char* motion = "*Default";
  switch (routine.WaitState) {
  case W::Wait:
    if (normal) motion = "*OnWait";
    break;
  case W::ClickWait:
    // The click-wait motions apply only while Counter is negative.
    if (routine.Counter < 0) motion = normal ? "*OnClick" : automatic ? "*OnAuto" : "*Default";
    break;
  case W::MessageWait:
    if (normal) motion = "*OnMessage";
    break;
  case W::MessagePageWait:
    motion = normal ? "*OnScroll" : automatic ? "*OnAuto" : "*Default";
    break;
  case W::ButtonWait:
    motion = "*OnButton";
    break;
  case W::WaveWait:
    if (normal) motion = "*OnWave";
    break;
  default:
    break;
  }
  const std::string name = cursorImage_->HasMotion(motion) ? motion : "*Default";
  cursorImage_->SetMotion(name);
}

bool TVelScript::CanAuto() const { return CurrentRoutine().WaitState != W::ButtonWait && !Locked(kLockAuto); }

bool TVelScript::CanSkip() const { return CurrentRoutine().WaitState != W::ButtonWait && !Locked(kLockSkip); }

bool TVelScript::CanView() const { return CurrentRoutine().WaitState != W::ButtonWait && !Locked(kLockView); }

// Read-skip also needs the current position to appear in the read-line log.
bool TVelScript::CanReadSkip() { return CanSkip() && IsAlreadyRead(); }

bool TVelScript::CanJump() const {
  return CurrentRoutine().WaitState != W::ButtonWait && !Locked(kLockJump) && state_.SceneReturnSet != 0;
}

bool TVelScript::CanSceneReturn() const {
  const std::string& label = state_.Text(ScriptStateText::SceneReturn);
  // Without a label there is no point to return to (routine 0 has an empty
  // entry label, which an empty label would otherwise find).
  return !label.empty() && !Locked(kLockJump) && !SJISSameText(reader_.GetLabelName(), label) &&
         thread_.FindRoutineByLabel(label) >= 0;
}

bool TVelScript::SceneReturn() {
  if (!CanSceneReturn()) return false;
  // The \ret command pops back to the named routine; the wait state is then reset, so that routine
  // resumes running.
  ExecuteCommandString("\\ret," + state_.Text(ScriptStateText::SceneReturn));
  TScriptRoutine& routine = CurrentRoutine();
  routine.WaitState = W::Run;
  routine.Counter = 0;
  routine.Counter2 = 0;
  return true;
}

bool TVelScript::IsAlreadyRead() {
  if (!readLineLog_) return false;
  std::string key;
  int32_t line = 0;
  const std::string label = reader_.GetLabelName();
  // The key comes from the current label when it is tracked. Otherwise the routines are searched
  // from the top down for the first entry with a tracked label, and that entry's lowercased file
  // and label are used.
  if (IsTrackedLabel(label)) {
    key = reader_.GetLabelFileName(label) + label;
    line = reader_.GetLineOffset();
  } else {
    for (int i = thread_.Count() - 1; i >= 0 && key.empty(); --i) {
      const TScriptBlock* entry = thread_.Routine(i)->Block(0);
      if (!entry || !IsTrackedLabel(entry->Label)) continue;
      key = SJISLowerCase(entry->FileName) + SJISLowerCase(entry->Label);
      line = entry->LineOffset;
    }
  }
  return !key.empty() && readLineLog_->GetMaxLine(key) > line;
}

} // namespace vel
