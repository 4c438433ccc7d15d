/*
 * Advances the interpreter by one frame and draws it. Update syncs form colour, cursor and skip
 * flags, and turns the polled key action into a click or a system action. It then applies auto or
 * skip mode, counts wait counters down by the frame time, animates camera, cursors, objects and
 * graphics, and finally runs script lines. Each routine has a WaitState: StepCurrentRoutine either
 * executes the next command or tests whether the current wait is over, and HandleClick ends or
 * redirects waits. A run-to-position mode fast-forwards until the reader reaches a given file,
 * label and line, and DrawScene renders either the skip image or the scene.
 */
#include "script/interpreter/vel_script.h"

#include "base/error_log.h"
#include "base/sjis_text.h"
#include "base/system_data.h"
#include "devices/input_state.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

using W = ScriptWaitState;

constexpr DrawGroupSet kSceneGroups = 0x0FFE;  // groups 1 .. 11
constexpr int32_t kLeftButtonPressed = 1;       // key 1, query pressed

// The background colour as the form takes it: red and blue exchanged, and
// the flag of an exact colour.
uint32_t FormColorOf(uint32_t argb) {
  // Alpha is dropped. For example, 0xFF112233 becomes 0x02332211.
  return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF) | 0x02000000;
}

// The waits whose counter is a reading, not a duration: the time wait holds
// a clock reading and the sound-position wait a play position. Frames count
// down every other counter, also one a wait left behind when it ended early.
bool CounterIsReading(W state) { return state == W::TimeWait || state == W::SoundPositionWait; }

// Ends a time or sound-position wait. Its reading is cleared, so that no later
// state counts it down as time left.
void EndReadingWait(TScriptRoutine& routine) {
  routine.Counter = 0;
  routine.WaitState = W::Run;
}

} // namespace

void TVelScript::Update(int32_t elapsedMs, bool runLines) {
  // The request is cleared at the start of every frame, so a request raised by a key, button or
  // line lasts until the next Update.
  SetSystemRequest(ScriptRequest::None);
  // View mode blocks both input dispatch and line execution for this frame.
  const bool linesMayRun = runLines && state_.InputMode != ScriptInputMode::View;

  const uint32_t formColor = FormColorOf(graphic_->BackgroundColor());
  if (mainForm_->Color() != formColor) mainForm_->SetColor(formColor);
  if (input_) {
    input_->SetCursorVisible(state_.CursorVisible != 0);
    input_->SetCursorHideTime(state_.CursorHideTime);
  }
  objects_.SetCursorWeights(state_.CursorWeightAlong, state_.CursorWeightAcross);

  // The skip flag is rederived from the input mode each frame; run-to then forces skip and
  // fast-forward on top of it.
  SystemConfig.SkipInProgress =
      state_.InputMode == ScriptInputMode::Skip || state_.InputMode == ScriptInputMode::ReadSkip ? 1 : 0;
  SystemConfig.FastForward = 0;
  SystemConfig.RefreshAfterFastForward = 0;
  if (runTo_.Active) {
    sceneSkipImage_->Update(state_.InputMask, elapsedMs);
    SystemConfig.SkipInProgress = 1;
    SystemConfig.RefreshAfterFastForward = runTo_.Refresh ? 1 : 0;
    SystemConfig.FastForward = 1;
  }

  int32_t parameter = 0;
  const SystemAction action = GetKeyAction(parameter);
  clickHandled_ = false;
  // Any key action cancels auto, skip or view. In View mode, linesMayRun was already fixed as
  // false, so the action that ends View is not itself carried out this frame.
  if (action != SystemAction::None && state_.InputMode != ScriptInputMode::Normal) ClearInputMode();

  if (linesMayRun) {
    const int32_t mouseX = input_ ? input_->MouseX() : 0;
    const int32_t mouseY = input_ ? input_->MouseY() : 0;
    BroadcastMouseMove(mouseX, mouseY);
    if (input_ && input_->IsInput(kLeftButtonPressed)) BroadcastMouseButton(mouseX, mouseY);
    if (action == SystemAction::Click) {
      clickHandled_ = true;
      HandleClick(mouseX, mouseY, false);
    } else if (action == SystemAction::KeyClick || action == SystemAction::SkipClick) {
      clickHandled_ = true;
      // Key clicks pass kNoPosition, so HandleClick skips the system-button hit test.
      HandleClick(kNoPosition, kNoPosition, false);
      if (action == SystemAction::SkipClick) SystemConfig.SkipInProgress = 1;
    } else if (action != SystemAction::None) {
      DoKeyAction(action, parameter);
    }
  }

  // Modes get their click even on frames when lines do not run.
  RunInputMode();
  if (runTo_.Active) {
    clickHandled_ = true;
    // During run-to, a mode-style click is sent every frame, so every wait is pushed through.
    HandleClick(kNoPosition, kNoPosition, true);
    SystemConfig.SkipInProgress = 1;
  }

  // The sum is formed in 64 bits and capped at kTotalClockCap, so the clock cannot wrap past the
  // int32 range.
  totalClock_ = static_cast<int32_t>(std::min<int64_t>(int64_t{totalClock_} + elapsedMs, kTotalClockCap));
  if (pauseLinesCountdown_ > 0) --pauseLinesCountdown_;
  if (skipFrameTimeCountdown_ > 0) --skipFrameTimeCountdown_;
  // While skipFrameTimeCountdown_ is positive, only extraTime_ counts. extraTime_ is spent once
  // here: elapsed 16 plus extra 40 gives a frame time of 56.
  const int32_t frameTime = SaturatingAdd(skipFrameTimeCountdown_ > 0 ? 0 : elapsedMs, extraTime_);
  extraTime_ = 0;
  CountDownCounters(frameTime);

  // A zero frame time leaves every animation untouched.
  if (frameTime > 0) {
    UpdateSystemButtonLocks();
    camera_->Update(frameTime);
    SetWaitCursorMotion();
    cursorImage_->Update(state_.InputMask, frameTime);
    sysCursorImage_->Update(state_.InputMask, frameTime);
    objects_.SetCameraOffset(camera_->OffsetX(), camera_->OffsetY());
    objects_.UpdateAll(state_.InputMask, frameTime, kSceneGroups);
    graphic_->Update(frameTime);
  }

  AutoAdvanceTimer() = std::max(0, SaturatingSub(AutoAdvanceTimer(), frameTime));
  // The wait state is recorded before lines run, so it reflects the state at the start of this
  // frame's lines.
  previousWaitState_ = CurrentRoutine().WaitState;
  linesRun_ = 0;
  if (linesMayRun) RunLines();
  // While skipping, the auto-advance timer is held at 0, so auto mode can click at once when
  // skipping ends.
  if (SystemConfig.SkipInProgress) AutoAdvanceTimer() = 0;
}

void TVelScript::RunInputMode() {
  const TScriptRoutine& routine = CurrentRoutine();
  switch (state_.InputMode) {
  case ScriptInputMode::View:
    clickHandled_ = false;
    break;
  case ScriptInputMode::Auto:
    // A lock set while a mode is active cancels the mode instead of acting.
    if (Locked(kLockAuto)) {
      ClearInputMode();
    } else if (AutoAdvanceTimer() == 0 &&
               (routine.WaitState == W::ClickWait || routine.WaitState == W::MessagePageWait) &&
               routine.Counter < 1 && !AnyMarkedChannelPlaying()) {
      HandleClick(kNoPosition, kNoPosition, true);
    }
    break;
  case ScriptInputMode::Skip:
  case ScriptInputMode::ReadSkip:
    if (Locked(kLockSkip)) {
      ClearInputMode();
    } else if (routine.WaitState != W::Run && routine.WaitState != W::StopEnding && routine.WaitState != W::Stop) {
      HandleClick(kNoPosition, kNoPosition, true);
    }
    break;
  case ScriptInputMode::Normal:
    break;
  }
}

void TVelScript::CountDownCounters(int32_t frameTime) {
  TScriptRoutine& routine = CurrentRoutine();
  // Only the current routine counts down. A reading, or a counter already at 0, is left as it is,
  // and Counter2 only falls while Counter is positive. For example, Counter 30 with frame time 50
  // becomes 0.
  if (routine.Counter <= 0 || CounterIsReading(routine.WaitState)) return;
  routine.Counter = std::max(0, SaturatingSub(routine.Counter, frameTime));
  routine.Counter2 = std::max(0, SaturatingSub(routine.Counter2, frameTime));
}

void TVelScript::RunLines() {
  for (;;) {
    if (runTo_.Active) {
      // Run-to ends when the reader is in another file, or on the target label at or past the
      // target line. This check runs before the budget check on every pass.
      if (!SJISSameText(reader_.GetFileName(), runTo_.FileName)) {
        EndRunToPosition();
      } else if (SJISSameText(reader_.GetLabelName(), runTo_.Label) &&
                 reader_.GetLineOffset() >= runTo_.LineOffset) {
        EndRunToPosition();
      }
    }
    // Under fast-forward the loop allows kFastForwardLineBudget + 1 lines; otherwise it allows
    // LineBudget lines, and at least 1.
    if (SystemConfig.FastForward ? linesRun_ > kFastForwardLineBudget
                                 : linesRun_ >= std::max(state_.LineBudget, 1)) {
      break;
    }
    // A pause or a pending system request stops the lines until a later frame.
    if (pauseLinesCountdown_ > 0 || systemRequest_ != ScriptRequest::None) break;
    const bool goOn = StepCurrentRoutine();
    ++linesRun_;
    // The line is counted even when it leaves the routine waiting.
    if (!goOn) break;
  }
}

bool TVelScript::StepCurrentRoutine() {
  TScriptRoutine& routine = CurrentRoutine();
  switch (routine.WaitState) {
  case W::Run: {
    // The command's storage is kept from line to line; a command run from
    // inside another one finds it taken and uses its own.
    static thread_local std::string spare;
    std::string command = std::move(spare);
    reader_.GetNextCommand(command);
    ExecuteCommand(command);
    // Moving the string back into spare keeps its buffer for the next line.
    spare = std::move(command);
    break;
  }
  case W::StopEnding:
    StopEnded();
    break;
  case W::Stop:
    if (StopWaitStep()) routine.WaitState = W::Run;
    break;
  case W::Wait:
  case W::ClickWait:
    if (CounterWaitDone()) routine.WaitState = W::Run;
    break;
  case W::TimeWait:
    if (TimeWaitDone()) EndReadingWait(routine);
    break;
  case W::SoundPositionWait:
    if (SoundWaitDone()) EndReadingWait(routine);
    break;
  case W::MessageWait:
  case W::MessagePageWait:
    // The message scan may also yield Run, which ends the wait.
    routine.WaitState = CheckMessageWait();
    break;
  case W::ButtonWait:
    if (ButtonWaitDone()) routine.WaitState = W::Run;
    break;
  case W::WaveWait:
    if (WaveWaitDone()) routine.WaitState = W::Run;
    break;
  }
  // The routine is fetched again because the step may have pushed or popped routines.
  const W state = CurrentRoutine().WaitState;
  return (state == W::Run || state == W::StopEnding) && !ErrorRaised;
}

bool TVelScript::CounterWaitDone() { return CurrentRoutine().Counter == 0; }

// Counter holds the clock reading at which the wait ends.
bool TVelScript::TimeWaitDone() { return CurrentRoutine().Counter <= totalClock_; }

bool TVelScript::SoundWaitDone() {
  const TScriptRoutine& routine = CurrentRoutine();
  // A channel that is not playing ends the wait. Otherwise the played time is rounded to
  // milliseconds, for example 1.2345 s becomes 1235, and compared with Counter.
  if (sound_->ChannelStatus(routine.SoundChannel) < kChannelPlaying) return true;
  return std::lround(sound_->PlayedSeconds(routine.SoundChannel) * 1000.0) >= routine.Counter;
}

bool TVelScript::WaveWaitDone() {
  const int32_t status = sound_->ChannelStatus(CurrentRoutine().SoundChannel);
  return status != kChannelPlaying && status != kChannelPlayingLooped;
}

bool TVelScript::ButtonWaitDone() {
  // Only a counter that has reached 0 ends the wait here; the button results are then cleared as
  // if nothing was pressed.
  if (CurrentRoutine().Counter != 0) return false;
  SetObjVariable("ResultBtn", 0, {});
  SetIntVariable("ResultBtnInt", 0, 0);
  SetStrVariable("ResultBtnStr", 0, {});
  return true;
}

ScriptWaitState TVelScript::CheckMessageWait() {
  ScriptWaitState state = W::Run;
  for (int i = 0; i < objects_.Count(); ++i) {
    const TVelObjectDataCustom* object = objects_.Item(i);
    if (object->Kind() != ObjectKind::Message) continue;
    const int32_t status = widgets_->MessageStatus(*object);
    // A message waiting for a page turn takes precedence over all others and ends the scan;
    // otherwise any message still showing gives MessageWait.
    if (status == 2) return W::MessagePageWait;
    if (status == 1) state = W::MessageWait;
  }
  return state;
}

bool TVelScript::StopWaitStep() {
  const TScriptRoutine& routine = CurrentRoutine();
  if (routine.Counter == 0) return true;
  // Label and note are copied before CallEventSub, so they stay valid whatever the call does to
  // the routine stack.
  const std::string label = routine.EventLabel;
  const std::string note = routine.EventNote;
  CallEventSub(label, note);
  return false;
}

void TVelScript::StopEnded() {
  TScriptRoutine& routine = CurrentRoutine();
  // The remaining Counter is reported, and the unspent Counter2 is added to extraTime_, so the
  // next frame advances by that much more.
  SetIntVariable("ResultStopInt", 0, routine.Counter);
  routine.Counter = 0;
  extraTime_ = SaturatingAdd(extraTime_, routine.Counter2);
  routine.Counter2 = 0;
  routine.WaitState = W::Run;
}

bool TVelScript::AnyMarkedChannelPlaying() const { return sound_->AnyMarkedChannelPlaying(); }

void TVelScript::HandleClick(int32_t x, int32_t y, bool fromMode) {
  AutoAdvanceTimer() = 0;
  // fromMode is true for clicks made by auto, skip or run-to; a user click also cancels those
  // modes and run-to.
  if (!fromMode) {
    ClearInputMode();
    EndRunToPosition();
  }
  // A click on a system button is used up by that button and never reaches the wait.
  if (x != kNoPosition && DoSystemButtonAction(x, y)) return;

  TScriptRoutine& routine = CurrentRoutine();
  const bool fastForward = SystemConfig.FastForward != 0;
  switch (routine.WaitState) {
  case W::Run:
  case W::StopEnding:
    break;
  case W::Stop:
    // Fast-forward ends a stop outright; otherwise the click goes to the button objects.
    if (fastForward) {
      routine.Counter = 0;
      routine.Counter2 = 0;
      routine.WaitState = W::Run;
    } else {
      objects_.HitTest(state_.InputMask, x, y, GroupBit(DrawGroup::Button));
    }
    break;
  case W::Wait:
    if (fastForward) routine.WaitState = W::Run;
    break;
  case W::ClickWait:
    // ResultClkInt receives the time left on Counter, and the unspent Counter2 is added to the
    // next frame's time.
    if (routine.Counter2 > 0) extraTime_ = SaturatingAdd(extraTime_, routine.Counter2);
    SetIntVariable("ResultClkInt", 0, routine.Counter);
    routine.Counter = 0;
    routine.Counter2 = 0;
    routine.WaitState = W::Run;
    break;
  case W::TimeWait:
  case W::SoundPositionWait:
    if (routine.WaitState == W::TimeWait) {
      SetIntVariable("ResultClkInt", 0, totalClock_);
    } else {
      SetIntVariable("ResultClkInt", 0,
                     static_cast<int32_t>(sound_->PlayedSeconds(routine.SoundChannel) * 1000.0));
    }
    // With a click label set, the wait ends and control jumps there through a jmp command, which
    // keeps the routine's entry block.
    if (!routine.ClickLabel.empty()) {
      EndReadingWait(routine);
      ExecuteCommand("\\jmp," + routine.ClickLabel);
    }
    // CurrentRoutine is fetched again because the jump may have changed the current routine.
    if (fastForward) EndReadingWait(CurrentRoutine());
    break;
  case W::MessageWait:
  case W::MessagePageWait:
    // A mask of -1 is passed here instead of state_.InputMask.
    objects_.HitTest(-1, x, y, GroupBit(DrawGroup::Message));
    break;
  case W::ButtonWait: {
    if (fastForward) EndRunToPosition();
    if (state_.InputMode != ScriptInputMode::Normal) ClearInputMode();
    TVelObjectDataCustom* hit = objects_.HitTest(state_.InputMask, x, y, GroupBit(DrawGroup::Button));
    // A click that hits no button leaves the wait in place.
    if (!hit) break;
    SetObjVariable("ResultBtn", 0, hit->Name());
    // Each button supplies four integers and four strings, stored in elements 0 to 3.
    for (int i = 0; i < 4; ++i) {
      SetIntVariable("ResultBtnInt", i, widgets_->ButtonInt(*hit, i));
      SetStrVariable("ResultBtnStr", i, widgets_->ButtonText(*hit, i));
    }
    routine.WaitState = W::Run;
    break;
  }
  case W::WaveWait:
    routine.WaitState = W::Run;
    break;
  }
}

// During run-to only the skip image is drawn; otherwise the cursors are drawn when requested and
// not in View mode, and then the scene groups. The frame is drawn in every case.
void TVelScript::DrawScene(int32_t frameArgument, bool drawCursors, int32_t frameParameter) {
  TARGB8888CellDraw* target = graphic_->DrawTarget();
  if (runTo_.Active) {
    sceneSkipImage_->Draw(target, state_.DrawPassMask);
  } else {
    const bool show = drawCursors && state_.InputMode != ScriptInputMode::View;
    if (show) {
      cursorImage_->Draw(target, state_.DrawPassMask);
      sysCursorImage_->Draw(target, state_.DrawPassMask);
    }
    // The camera as it stands now, also right after a load and for objects
    // made since the last update.
    objects_.SetCameraOffset(camera_->OffsetX(), camera_->OffsetY());
    objects_.DrawAll(target, state_.DrawPassMask, kSceneGroups, show);
  }
  graphic_->DrawFrame(frameArgument, frameParameter);
}

// Taking the maximum keeps any longer pause already set. Next Update lowers it to 0, so only the
// current frame's lines stop.
void TVelScript::EndLinesThisFrame() { pauseLinesCountdown_ = std::max(pauseLinesCountdown_, 1); }

void TVelScript::PauseLines() {
  // A value of 2 survives one decrement. After a call in frame N, the next Update leaves 1 and
  // runs no lines, and lines resume the frame after. While skipping, no pause is set.
  if (!SystemConfig.SkipInProgress) pauseLinesCountdown_ = 2;
}

void TVelScript::EndFastForward() {
  // This acts only when run-to asked for a refresh. It then redraws everything with a zero-time
  // update and flushes deferred sound.
  if (!SystemConfig.RefreshAfterFastForward) return;
  SystemConfig.RefreshAfterFastForward = 0;
  SystemConfig.FastForward = 0;
  cursorImage_->Refresh();
  sysCursorImage_->Refresh();
  objects_.UpdateAll(state_.InputMask, 0, kSceneGroups);
  sound_->FlushDeferred();
  graphic_->Refresh();
}

void TVelScript::EndRunToPosition() {
  if (!runTo_.Active) return;
  if (runTo_.Refresh) EndFastForward();
  runTo_.Active = false;
  // Input state is reset when run-to ends.
  if (input_) input_->Reset();
  graphic_->Refresh();
}

void TVelScript::BeginRunToPosition(std::string_view fileName, std::string_view label, int32_t lineOffset,
                                    bool refresh) {
  // Run-to begins on the next RunLines pass and stops at the file, label and offset checked there.
  runTo_ = TRunToPosition{true, refresh, std::string(fileName), std::string(label), lineOffset};
}

} // namespace vel
