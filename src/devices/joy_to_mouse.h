#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <thread>

#include "devices/ksix7.h"
#include "platform/input_events.h"

namespace vel {

// Button values of the gamepad file: 1 and up a key (bits 0-7 the virtual-key
// code, 0x100 Ctrl, 0x200 Alt, 0x400 Shift held with it), 0 nothing, below 0 a
// mouse action.
inline constexpr int32_t PadLeftButton = -1;
inline constexpr int32_t PadRightButton = -2;
inline constexpr int32_t PadMiddleButton = -3;
inline constexpr int32_t PadWheelUp = -6;
inline constexpr int32_t PadWheelDown = -7;
inline constexpr int32_t PadCtrl = 0x100;
inline constexpr int32_t PadAlt = 0x200;
inline constexpr int32_t PadShift = 0x400;

// Turns the first two pads into pointer motion and key, mouse-button and wheel
// events in the input queue. Cycle is one step at a given time; Start runs it
// on its own thread every Interval ms until Stop (or destruction) joins it; a
// cycle that throws ends the thread, with one line on standard error.
// The settings may change only while the thread is not running.
class TJoyToMouse {
public:
  static constexpr int ButtonCount = 16;

  explicit TJoyToMouse(TKSIXEX7* ksix, TInputEventQueue& queue = SystemInputQueue())
      : ksix_(ksix), queue_(queue) {}
  ~TJoyToMouse() { Stop(); }
  TJoyToMouse(const TJoyToMouse&) = delete;
  TJoyToMouse& operator=(const TJoyToMouse&) = delete;

  int32_t Speed = 400; // pointer pixels per second at full deflection
  int32_t Interval = 15;
  int32_t DeadZone = 10;
  std::array<int32_t, ButtonCount> Buttons{};

  // Reads the gamepad file (a loose file, resolved from the working folder):
  // Button1..Button16, Speed and DeadZone, the last also given to the input
  // component. False, changing nothing, when the file is missing.
  bool LoadConfig(std::string_view fileName);

  // One cycle at time `nowMs`: reads the pads, queues the pointer's motion and
  // the events of the buttons that changed.
  void Cycle(uint64_t nowMs);

  void Start();
  void Stop();

private:
  void ButtonEdge(int32_t value, bool pressed, std::vector<TInputEvent>& out) const;

  TKSIXEX7* ksix_;
  TInputEventQueue& queue_;
  std::array<bool, ButtonCount> previous_{};
  uint64_t lastCycle_ = 0;
  // Sub-pixel motion carried to the next cycle, in pixel-milliseconds.
  int64_t carryX_ = 0;
  int64_t carryY_ = 0;
  std::jthread thread_;
};

} // namespace vel
