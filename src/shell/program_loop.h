#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <set>
#include <string>

namespace vel {

class TMainForm;
class TTestClock;

// The program's main loop, one turn at a time: the window system's events and
// the input of the frame before the main form's idle turn, the frame's outputs
// after it. A turn that fails outside the engine's frame is logged as a script
// error once per distinct failure and counts as a frame, so a failure that
// persists neither fills the error log nor holds the run.
class TProgramLoop {
public:
  // What the run does around the frame; each step may be empty.
  struct TSteps {
    std::function<void()> events;             // after the wait for the frame: the window system's events
    std::function<void(int64_t frame)> input; // once the game started: the input of each frame, once
    std::function<void(int64_t frame)> output; // after a frame that ran: what the run writes of it
  };

  // `virtualClock`: the clock of a headless run, moved on by a turn that
  // neither ran a frame nor waited for one; nullptr for a windowed run.
  // `frames`: the run ends after that many frames, 0 for no limit.
  TProgramLoop(TMainForm& form, TSteps steps, TTestClock* virtualClock, int64_t frames);

  // One turn; false once the run is over.
  bool Turn();
  int64_t Frames() const { return frame_; }
  // What a headless run prints once its scripts stopped on an error; empty
  // while they run, and always for a windowed run, which shows its overlay.
  const std::string& ErrorReport() const { return errorReport_; }
  // A headless run's scripts stopped on an error.
  bool StoppedOnError() const { return stoppedOnError_; }

private:
  bool Step();
  void Fail(std::exception_ptr failure) noexcept;
  void NoteError();

  TMainForm& form_;
  TSteps steps_;
  TTestClock* virtualClock_;
  int64_t frames_;
  int64_t frame_ = 0;
  int64_t pushedFrame_ = -1;
  bool stoppedOnError_ = false;
  std::string errorReport_;
  std::set<std::string> failures_; // the messages of the failures logged so far
};

} // namespace vel
