#include "shell/program_loop.h"

#include "base/error_log.h"
#include "devices/ksax7.h"
#include "platform/clock.h"
#include "platform/termination_signals.h"
#include "shell/main_form.h"
#include "shell/program_error_report.h"
#include "shell/vel_system.h"

namespace vel {

TProgramLoop::TProgramLoop(TMainForm& form, TSteps steps, TTestClock* virtualClock, int64_t frames)
    : form_(form), steps_(std::move(steps)), virtualClock_(virtualClock), frames_(frames) {}

bool TProgramLoop::Turn() {
  if (form_.Finished()) return false;
  const uint64_t turnStart = virtualClock_ ? virtualClock_->NowMs() : 0;
  try {
    if (!Step()) return false;
  } catch (...) {
    Fail(std::current_exception());
    if (virtualClock_ && virtualClock_->NowMs() == turnStart) virtualClock_->Advance(1);
    ++frame_;
  }
  return !form_.Finished() && (frames_ <= 0 || frame_ < frames_);
}

bool TProgramLoop::Step() {
  if (TerminationRequested()) {
    form_.Quit();
    return false;
  }
  if (steps_.events) {
    // The events are pumped once a frame, after the wait and just before the frame.
    form_.WaitForFrame();
    steps_.events();
    if (form_.Finished()) return false;
  }
  if (steps_.input && form_.Started() && pushedFrame_ != frame_) {
    pushedFrame_ = frame_;
    steps_.input(frame_);
  }
  const uint64_t turnStart = virtualClock_ ? virtualClock_->NowMs() : 0;
  const bool ran = form_.Idle();
  NoteError();
  if (!ran) {
    // A turn that waited for its frame has moved the clock to it already.
    if (virtualClock_ && virtualClock_->NowMs() == turnStart) virtualClock_->Advance(1);
    return true;
  }
  if (virtualClock_ && form_.Sound() && form_.Sound()->Device()) form_.Sound()->Device()->Pump();
  if (steps_.output) steps_.output(frame_);
  ++frame_;
  return true;
}

namespace {

// What tells one failure from another: an exception's message, or nothing for
// one that carries none.
std::string FailureKey(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return {};
  }
}

} // namespace

void TProgramLoop::Fail(std::exception_ptr failure) noexcept {
  bool first = true;
  try {
    first = failures_.insert(FailureKey(failure)).second;
  } catch (...) {
    // Without the memory to remember it, the failure is logged again.
  }
  if (first) LogException(failure);
  if (!form_.Started()) form_.Terminate();
  if (!virtualClock_) return;
  stoppedOnError_ = true;
  try {
    NoteError();
  } catch (...) {
    // Without the memory for its text, the report stays empty.
  }
}

void TProgramLoop::NoteError() {
  if (!virtualClock_ || !errorReport_.empty()) return;
  // The scripts stand still on a logged error: raised in the last frame, or
  // shown in the overlay since.
  if (ErrorRaised || (form_.Engine() && form_.Engine()->Overlay() == TOverlayState::ScriptError)) {
    stoppedOnError_ = true;
    errorReport_ = ScriptErrorReport(ErrorLogLines());
  }
}

} // namespace vel
