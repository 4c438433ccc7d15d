#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/virtual_keys.h"

namespace vel {

enum class TInputEventKind : uint8_t {
  KeyDown,
  KeyUp,
  ButtonDown, // mouse buttons, by their virtual-key code (vk::LButton ...)
  ButtonUp,
  Motion,
  PointerShift, // move the pointer by (x, y) from where it is; the main thread applies it
  Wheel,
  FocusGained,
  FocusLost,
};

// One keyboard, mouse or focus event of the main window, or one synthesised by
// the engine (scripts, the gamepad thread, tests).
struct TInputEvent {
  TInputEventKind kind = TInputEventKind::KeyDown;
  int32_t key = 0;   // virtual-key code of key and button events
  int32_t x = 0;     // pointer position of motion events, in back-buffer pixels
  int32_t y = 0;
  int32_t wheel = 0; // wheel delta, positive away from the user, 120 per notch

  static TInputEvent KeyDown(int32_t key) { return {TInputEventKind::KeyDown, key}; }
  static TInputEvent KeyUp(int32_t key) { return {TInputEventKind::KeyUp, key}; }
  static TInputEvent ButtonDown(int32_t key) { return {TInputEventKind::ButtonDown, key}; }
  static TInputEvent ButtonUp(int32_t key) { return {TInputEventKind::ButtonUp, key}; }
  static TInputEvent Motion(int32_t x, int32_t y) { return {TInputEventKind::Motion, 0, x, y}; }
  static TInputEvent PointerShift(int32_t dx, int32_t dy) { return {TInputEventKind::PointerShift, 0, dx, dy}; }
  static TInputEvent Wheel(int32_t delta) { return {TInputEventKind::Wheel, 0, 0, 0, delta}; }
  static TInputEvent FocusGained() { return {TInputEventKind::FocusGained}; }
  static TInputEvent FocusLost() { return {TInputEventKind::FocusLost}; }

  bool operator==(const TInputEvent&) const = default;
};

// The system's input queue: the window backend and every synthesiser push, the
// input state drains it once per frame on the main thread. Pushing is safe from
// any thread; the events of one Push stay together and in order. A motion
// directly after another replaces it, so a pointer moving while no frame runs
// does not pile up events.
class TInputEventQueue {
public:
  void Push(const TInputEvent& event);
  void Push(std::span<const TInputEvent> events);
  // Every event pushed so far, oldest first; the queue is left empty.
  std::vector<TInputEvent> TakeAll();

private:
  void Append(const TInputEvent& event);

  std::mutex mutex_;
  std::vector<TInputEvent> events_; // guarded by mutex_
};

// The queue of the process, which the main window and the synthesisers share.
TInputEventQueue& SystemInputQueue();

struct TPointerPos {
  int32_t x = 0;
  int32_t y = 0;
};

// What the event stream leaves behind, as a window system keeps it for its
// application: the virtual-key table, the last pointer position and the focus.
// A left or right modifier also holds its generic code (LShift holds Shift).
// Main thread only.
class TInputEventState {
public:
  void Apply(const TInputEvent& event);

  // The key table as of now, except that a key pressed since the previous
  // sample reads as down even when already released, so a press and release
  // between two frames is still seen (its release shows in the next sample).
  std::array<uint8_t, vk::Count> SampleKeys();

  bool IsDown(int key) const;
  // Nothing until the first motion event.
  std::optional<TPointerPos> Pointer() const { return pointer_; }
  // The window has the focus; True until a focus event says otherwise.
  bool Active() const { return active_; }

private:
  std::array<uint8_t, vk::Count> down_{};    // keys down now, by the code in their events
  std::array<uint8_t, vk::Count> pressed_{}; // keys pressed since the last sample
  std::optional<TPointerPos> pointer_;
  bool active_ = true;
};

// What the input state needs from the main window; a later window backend
// implements it, tests use a fake.
class TInputWindow {
public:
  virtual ~TInputWindow() = default;
  // The back buffer's size in pixels: the range of the mouse position.
  virtual int32_t ClientWidth() const = 0;
  virtual int32_t ClientHeight() const = 0;
  virtual void SetCursorShown(bool shown) = 0;
  // Moves the pointer to a point in back-buffer pixels.
  virtual void MoveCursor(int32_t x, int32_t y) = 0;
};

} // namespace vel
