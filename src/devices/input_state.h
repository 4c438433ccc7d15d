#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_events.h"

namespace vel {

// The input code word: bits 0-11 the key, then modifiers that must be held, then
// the query.
inline constexpr int32_t InputKeyMask = 0xFFF;
inline constexpr int32_t InputCtrl = 0x1000;
inline constexpr int32_t InputAlt = 0x2000;
inline constexpr int32_t InputShift = 0x4000;
inline constexpr int32_t InputModifierMask = 0xF000;
inline constexpr int32_t InputQueryMask = 0xF0000;
inline constexpr int32_t InputPressed = 0x00000;
inline constexpr int32_t InputClicked = 0x10000; // released; mouse buttons near their press
inline constexpr int32_t InputPressedOrRepeating = 0x20000;
inline constexpr int32_t InputRepeating = 0x30000;
inline constexpr int32_t InputDown = 0x40000;

// Key numbers of the wheel in the input code word.
inline constexpr int KeyWheelUp = 240; // turned away from the user
inline constexpr int KeyWheelDown = 241;

// Bits of TInput::Modifiers().
inline constexpr uint32_t ModShift = 1;
inline constexpr uint32_t ModAlt = 2;
inline constexpr uint32_t ModCtrl = 4;
inline constexpr uint32_t ModLeftButton = 8;
inline constexpr uint32_t ModRightButton = 16;
inline constexpr uint32_t ModMiddleButton = 32;

// Keyboard and mouse state of the main window, sampled once per frame from the
// input queue, answering queries by input code word. Hides the cursor after a
// time without motion. Main thread only; other threads reach it through the
// queue.
class TInput {
public:
  static constexpr int KeyCount = 272;
  static constexpr int32_t ClickDistance = 16;
  static constexpr int64_t RepeatDelayMs = 750;
  static constexpr int64_t ResetLockMs = 300;

  explicit TInput(TInputWindow& window, TInputEventQueue& queue = SystemInputQueue());
  TInput(const TInput&) = delete;
  TInput& operator=(const TInput&) = delete;

  // Takes this frame's events and samples the state; once per frame.
  void Update();
  // Forgets every key and the mouse position; no input is read for 300 ms.
  void Reset();

  bool IsInput(int32_t code) const;
  // Decimal code words of the keys that satisfy `query` this frame.
  std::vector<std::string> GetInputList(int32_t query) const;
  // Synthesises the input of `code` through the queue; it shows from the next
  // Update on.
  void EmulateInput(int32_t code);

  // Moves the pointer (back-buffer pixels); the next Update reads the position.
  void SetMousePos(int32_t x, int32_t y);
  void SetCursorVisible(bool visible);
  // Milliseconds without motion before the cursor hides; 0 never hides it.
  void SetCursorHideTime(int32_t ms);

  int32_t MouseX() const { return mouseX_; }
  int32_t MouseY() const { return mouseY_; }
  // The wheel delta taken by the last Update that read input.
  int32_t WheelDelta() const { return frameWheelDelta_; }
  uint32_t Modifiers() const { return modifiers_; }
  int32_t PressX() const { return pressX_; }
  int32_t PressY() const { return pressY_; }
  int32_t PressCount() const { return pressCount_; }

private:
  bool ModifierMatch(int32_t code) const;
  bool Pressed(int key) const { return !prevKeys_[key] && keys_[key]; }
  bool Released(int key) const { return prevKeys_[key] && !keys_[key]; }
  bool Repeating(int key) const { return keys_[key] && changeTime_[key] + RepeatDelayMs <= now_; }
  bool Clicked(int key) const;
  // The predicate of a query for a key below KeyCount, without modifiers.
  bool QueryHolds(int32_t query, int key) const;
  void ShowCursor(bool shown);
  // The pointer moved by (dx, dy) within the window, as a motion event.
  TInputEvent ShiftPointer(int32_t dx, int32_t dy);

  TInputWindow& window_;
  TInputEventQueue& queue_;
  TInputEventState events_;
  int32_t mouseX_ = 0;
  int32_t mouseY_ = 0;
  int32_t wheelDelta_ = 0;      // of the last wheel event while active
  int32_t frameWheelDelta_ = 0; // taken by the last Update that read input
  std::array<uint8_t, KeyCount> keys_{};
  std::array<uint8_t, KeyCount> prevKeys_{};
  std::array<uint64_t, KeyCount> changeTime_{}; // a held key keeps its press time
  uint32_t modifiers_ = 0;
  uint64_t prevUpdate_ = 0;
  int64_t lockMs_ = 0;
  uint64_t now_ = 0;
  bool wasActive_ = true;
  int32_t hideDelayMs_ = 10000;
  int64_t sinceMotionMs_ = 0;
  bool cursorVisible_ = true;
  bool cursorShown_ = true; // what the window was last told
  int32_t pressX_ = 0;
  int32_t pressY_ = 0;
  int32_t pressCount_ = 0;
};

} // namespace vel
