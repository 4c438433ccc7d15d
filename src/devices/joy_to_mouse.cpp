/*
 * Implements TJoyToMouse: each Cycle reads the pad state, turns stick deflection into whole-pixel
 * pointer shifts with the sub-pixel remainder carried between cycles, and turns button changes
 * into key, mouse-button or wheel events by the configured button values. One cycle's events are
 * pushed to the queue as one batch. Start's thread calls Cycle, then waits Interval ms on a wait
 * the stop token can end, so Stop wakes and joins it without waiting out the interval.
 */
#include "devices/joy_to_mouse.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>

#include "base/name_value_list.h"
#include "base/number_text.h"
#include "base/stream.h"
#include "base/whole_file.h"
#include "platform/clock.h"
#include "platform/terminal_text.h"

namespace vel {

namespace {

// Pad flag and the virtual key it holds down; presses walk this table forwards, releases
// backwards.
constexpr int32_t ModifierKeys[][2] = {{PadCtrl, vk::Ctrl}, {PadAlt, vk::Alt}, {PadShift, vk::Shift}};

// Pixels a stick moves the pointer per second: the deflection times the speed.
int64_t PixelsPerSecond(int32_t axis, int32_t speed) {
  // A deflection of 16384 at speed 400 gives 16384 * 400 / 32768 = 200 pixels per second.
  return std::llround(static_cast<double>(axis) * speed / 32768.0);
}

// Whole pixels of `perSecond` over `elapsedMs`, the remainder kept in `carry`.
int32_t Advance(int64_t perSecond, int64_t elapsedMs, int64_t& carry) {
  // A stick back at rest drops its leftover fraction.
  if (perSecond == 0) {
    carry = 0;
    return 0;
  }
  // 190 px/s over 15 ms is 2850: 2 pixels, carry 850; the next cycle has 3700: 3 pixels, carry
  // 700. Integer division truncates toward zero, so a negative total keeps a negative carry.
  const int64_t total = perSecond * elapsedMs + carry;
  carry = total % 1000;
  return static_cast<int32_t>(total / 1000);
}

} // namespace

bool TJoyToMouse::LoadConfig(std::string_view fileName) {
  const auto file = ReadWholeFileBeneath(fileName, TWholeFileKind::Settings);
  if (!file) return false;
  TNameValueList list;
  list.LoadFromStream(file.get());
  for (int i = 0; i < ButtonCount; ++i)
    Buttons[i] = StrToIntDef(list.Value("Button" + std::to_string(i + 1)), 0);
  // Out-of-range values are clamped, and unparsable ones take the defaults 400 and 10.
  Speed = std::clamp(StrToIntDef(list.Value("Speed"), 400), 1, 10000);
  DeadZone = std::clamp(StrToIntDef(list.Value("DeadZone"), 10), 0, 100);
  if (ksix_) ksix_->SetDeadZone(DeadZone);
  return true;
}

void TJoyToMouse::ButtonEdge(int32_t value, bool pressed, std::vector<TInputEvent>& out) const {
  if (value >= 1) {
    const int32_t key = value & 0xFF;
    // A value whose low byte is zero, such as a bare 0x100, sends nothing.
    if (key == 0) return;
    if (pressed) {
      for (const auto& [flag, code] : ModifierKeys)
        if (value & flag) out.push_back(TInputEvent::KeyDown(code));
      out.push_back(TInputEvent::KeyDown(key));
    } else {
      // The key first, so a hot key with modifiers sees its own release.
      out.push_back(TInputEvent::KeyUp(key));
      for (auto it = std::rbegin(ModifierKeys); it != std::rend(ModifierKeys); ++it)
        if (value & (*it)[0]) out.push_back(TInputEvent::KeyUp((*it)[1]));
    }
    return;
  }
  int32_t button = 0;
  switch (value) {
  case PadLeftButton: button = vk::LButton; break;
  case PadRightButton: button = vk::RButton; break;
  case PadMiddleButton: button = vk::MButton; break;
  case PadWheelUp:
  case PadWheelDown:
    // The wheel turns once on the press; the release sends nothing.
    if (pressed) out.push_back(TInputEvent::Wheel(value == PadWheelUp ? 1 : -1));
    return;
  default: return;
  }
  out.push_back(pressed ? TInputEvent::ButtonDown(button) : TInputEvent::ButtonUp(button));
}

void TJoyToMouse::Cycle(uint64_t nowMs) {
  if (!ksix_) return;
  // Capped at one second, so the first cycle (lastCycle_ starting at 0) or a stalled thread moves
  // the pointer at most one second's worth.
  const int64_t elapsed = static_cast<int64_t>(std::min<uint64_t>(1000, nowMs - lastCycle_));
  lastCycle_ = nowMs;
  const int32_t devices[] = {2, 3};
  if (!ksix_->ReadDevices(devices)) return;
  TKSIXJoyState state;
  ksix_->GetJoyState(state);
  std::vector<TInputEvent> events;
  const int32_t moveX = Advance(PixelsPerSecond(state.lX, Speed), elapsed, carryX_);
  const int32_t moveY = Advance(PixelsPerSecond(state.lY, Speed), elapsed, carryY_);
  if (moveX != 0 || moveY != 0) events.push_back(TInputEvent::PointerShift(moveX, moveY));
  for (int i = 0; i < ButtonCount; ++i) {
    const bool down = ksix_->IsButtonPressed(i);
    // Events go out only on a change; a held button sends nothing more.
    if (down != previous_[i]) ButtonEdge(Buttons[i], down, events);
    previous_[i] = down;
  }
  if (!events.empty()) queue_.Push(events);
}

void TJoyToMouse::Start() {
  // A second Start while the thread runs does nothing.
  if (thread_.joinable()) return;
  thread_ = std::jthread([this](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    while (!stop.stop_requested()) {
      // A pad that fails is an optional peripheral gone: the thread says so
      // and ends, and the game goes on without pads.
      try {
        Cycle(NowMs());
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "vel: the gamepad stopped: %s\n", TerminalSafe(failure.what()).c_str());
        return;
      } catch (...) {
        std::fputs("vel: the gamepad stopped: unexpected error\n", stderr);
        return;
      }
      std::unique_lock lock(mutex);
      // The predicate is always false, so only the timeout or a stop request ends the wait.
      wake.wait_for(lock, stop, std::chrono::milliseconds(Interval), [] { return false; });
    }
  });
}

void TJoyToMouse::Stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

} // namespace vel
