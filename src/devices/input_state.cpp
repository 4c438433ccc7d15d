/*
 * Implements TInput: each Update drains the event queue into the event state, takes a key snapshot
 * and, unless the lock started by Reset is still counting down, copies keys, pointer and wheel
 * into per-frame state. The previous frame's keys are kept so that pressed, released and repeating
 * can be told apart. Queries split the input code word into key, required modifiers and query
 * kind. Cursor hiding counts milliseconds since the pointer last moved. EmulateInput and
 * SetMousePos only push events, so their effect shows from the next Update.
 */
#include "devices/input_state.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"

namespace vel {
namespace {

// Stored position while no pointer position has been read yet; far outside any window.
constexpr int32_t kNowhere = -100000;

bool IsModifierKey(int key) {
  return key == vk::Shift || key == vk::Ctrl || key == vk::Alt ||
         (key >= vk::LShift && key <= vk::RAlt);
}

bool IsMouseButton(int key) { return key == vk::LButton || key == vk::RButton || key == vk::MButton; }

} // namespace

TInput::TInput(TInputWindow& window, TInputEventQueue& queue) : window_(window), queue_(queue) {
  // Reset also starts the ResetLockMs lock, so a new TInput reads no keys for its first 300 ms.
  Reset();
}

void TInput::Reset() {
  now_ = NowMs();
  prevUpdate_ = now_;
  mouseX_ = kNowhere;
  mouseY_ = kNowhere;
  pressX_ = kNowhere;
  pressY_ = kNowhere;
  pressCount_ = 0;
  modifiers_ = 0;
  keys_.fill(0);
  prevKeys_.fill(0);
  changeTime_.fill(now_);
  lockMs_ = ResetLockMs;
}

void TInput::ShowCursor(bool shown) {
  // The window is told only when the state changes, not on every frame.
  if (shown == cursorShown_)
    return;
  cursorShown_ = shown;
  window_.SetCursorShown(shown);
}

TInputEvent TInput::ShiftPointer(int32_t dx, int32_t dy) {
  // Starts from the latest pointer in the event state, falling back to the stored position when
  // none is known.
  const TPointerPos from = events_.Pointer().value_or(TPointerPos{mouseX_, mouseY_});
  // The max with 0 keeps the clamp range valid when the window has no width.
  const int32_t x = std::clamp(from.x + dx, 0, std::max(window_.ClientWidth() - 1, 0));
  const int32_t y = std::clamp(from.y + dy, 0, std::max(window_.ClientHeight() - 1, 0));
  window_.MoveCursor(x, y);
  return TInputEvent::Motion(x, y);
}

void TInput::Update() {
  for (TInputEvent event : queue_.TakeAll()) {
    // A relative shift becomes an absolute motion, and the system cursor moves with it.
    if (event.kind == TInputEventKind::PointerShift)
      event = ShiftPointer(event.x, event.y);
    events_.Apply(event);
    // Only the last wheel event of the frame counts; each one overwrites the delta.
    if (event.kind == TInputEventKind::Wheel && events_.Active())
      wheelDelta_ = event.wheel;
  }
  // Taken every frame, so a key pressed and released while input is not read
  // is gone once it is.
  const std::array<uint8_t, vk::Count> sample = events_.SampleKeys();

  const bool active = events_.Active();
  // Becoming active again forgets every key and restarts the input lock.
  if (!wasActive_ && active)
    Reset();
  wasActive_ = active;

  const uint64_t now = NowMs();
  now_ = now;
  prevKeys_ = keys_;
  // Cleared first, so a frame that reads no input reports every key up.
  keys_.fill(0);
  // Zero when the clock did not advance, so the unsigned difference never wraps.
  const int64_t elapsed = now > prevUpdate_ ? static_cast<int64_t>(now - prevUpdate_) : 0;

  bool visible = cursorVisible_;
  if (hideDelayMs_ > 0) {
    sinceMotionMs_ += elapsed;
    if (sinceMotionMs_ >= hideDelayMs_) {
      // Saturates at the delay, so the count stays bounded however long the pointer rests.
      sinceMotionMs_ = hideDelayMs_;
      visible = false;
    }
  }
  // An inactive window always shows the cursor.
  if (!active)
    visible = true;
  ShowCursor(visible);

  lockMs_ = std::max<int64_t>(0, lockMs_ - elapsed);
  if (lockMs_ < 1) {
    if (active) {
      if (const std::optional<TPointerPos> pointer = events_.Pointer()) {
        if (pointer->x != mouseX_ || pointer->y != mouseY_) {
          sinceMotionMs_ = 0;
          ShowCursor(true);
        }
        // Outside the window the stored position is the clamped one, so the
        // pointer keeps counting as moving and the cursor never hides there.
        mouseX_ = std::max(0, std::min(pointer->x, window_.ClientWidth() - 1));
        mouseY_ = std::max(0, std::min(pointer->y, window_.ClientHeight() - 1));
      }
    }
    if (wheelDelta_ > 0)
      keys_[KeyWheelUp] = 1;
    else if (wheelDelta_ < 0)
      keys_[KeyWheelDown] = 1;
    frameWheelDelta_ = wheelDelta_;
    wheelDelta_ = 0;

    // Keys 20-26 and 184 onward are never read from the keyboard.
    if (active) {
      for (int k = 0; k <= 19; ++k)
        keys_[k] = sample[k];
      for (int k = 27; k <= 183; ++k)
        keys_[k] = sample[k];
    }

    // A held key keeps the time of the frame it went down; pressed at 1000 ms, it is Repeating
    // from 1750 ms on.
    for (int k = 0; k < KeyCount; ++k)
      if (!(prevKeys_[k] && keys_[k]))
        changeTime_[k] = now;

    // Shift, Alt and Ctrl come straight from the sample, the mouse buttons from this frame's keys.
    modifiers_ = (sample[vk::Shift] ? ModShift : 0) | (sample[vk::Alt] ? ModAlt : 0) |
                 (sample[vk::Ctrl] ? ModCtrl : 0) | (keys_[vk::LButton] ? ModLeftButton : 0) |
                 (keys_[vk::RButton] ? ModRightButton : 0) |
                 (keys_[vk::MButton] ? ModMiddleButton : 0);

    // The first button found pressed, in the order left, right, middle, records the press
    // position; the count rises at most once per frame.
    for (int button : {vk::LButton, vk::RButton, vk::MButton}) {
      if (Pressed(button) && ModifierMatch(button)) {
        pressX_ = mouseX_;
        pressY_ = mouseY_;
        ++pressCount_;
        break;
      }
    }
  }
  prevUpdate_ = now;
}

// Modifiers named in the code must be exactly the ones held; a code naming none needs none held,
// unless its key is itself a modifier. Ctrl+S matches with Ctrl alone, not with Ctrl and Shift.
bool TInput::ModifierMatch(int32_t code) const {
  const int32_t held = ((modifiers_ & ModAlt) ? InputAlt : 0) |
                       ((modifiers_ & ModCtrl) ? InputCtrl : 0) |
                       ((modifiers_ & ModShift) ? InputShift : 0);
  const int32_t wanted = code & InputModifierMask;
  if (wanted != 0)
    return held == wanted;
  return held == 0 || IsModifierKey(code & InputKeyMask);
}

bool TInput::Clicked(int key) const {
  if (!Released(key))
    return false;
  if (!IsMouseButton(key))
    return true;
  // A mouse click counts only when the release lies under ClickDistance pixels from the press on
  // each axis, so within 15.
  return std::abs(pressX_ - mouseX_) < ClickDistance && std::abs(pressY_ - mouseY_) < ClickDistance;
}

bool TInput::QueryHolds(int32_t query, int key) const {
  switch (query) {
  case InputPressed: return Pressed(key);
  case InputClicked: return Clicked(key);
  case InputPressedOrRepeating: return Pressed(key) || Repeating(key);
  case InputRepeating: return Repeating(key);
  case InputDown: return keys_[key] != 0;
  default: return false;
  }
}

bool TInput::IsInput(int32_t code) const {
  const int key = code & InputKeyMask;
  // The key field can reach 4095, beyond the key arrays.
  if (key >= KeyCount)
    return false;
  return QueryHolds(code & InputQueryMask, key) && ModifierMatch(code);
}

std::vector<std::string> TInput::GetInputList(int32_t query) const {
  // Only modifiers newly pressed this frame count here.
  int32_t held = 0;
  if (Pressed(vk::Shift))
    held += InputShift;
  if (Pressed(vk::Alt))
    held += InputAlt;
  if (Pressed(vk::Ctrl))
    held += InputCtrl;
  // Each entry is this base plus the key number; with Ctrl newly pressed and InputPressed, key 65
  // gives 4096 + 65 = 4161.
  const int64_t base = static_cast<int64_t>(held) + query;

  std::vector<std::string> list;
  for (int key = 0; key < KeyCount; ++key) {
    // The generic modifiers are listed only when nothing else qualifies, as bare key numbers.
    if (key == vk::Shift || key == vk::Ctrl || key == vk::Alt)
      continue;
    if (QueryHolds(query, key) && ModifierMatch(key))
      list.push_back(std::to_string(base + key));
  }
  if (list.empty()) {
    if (Pressed(vk::Shift))
      list.push_back(std::to_string(vk::Shift));
    if (Pressed(vk::Alt))
      list.push_back(std::to_string(vk::Alt));
    if (Pressed(vk::Ctrl))
      list.push_back(std::to_string(vk::Ctrl));
  }
  return list;
}

void TInput::EmulateInput(int32_t code) {
  std::vector<TInputEvent> events;
  std::vector<int> modifiers;
  // Modifiers go down in the order Ctrl, Alt, Shift and come up in reverse.
  if (code & InputCtrl)
    modifiers.push_back(vk::Ctrl);
  if (code & InputAlt)
    modifiers.push_back(vk::Alt);
  if (code & InputShift)
    modifiers.push_back(vk::Shift);
  for (int modifier : modifiers)
    events.push_back(TInputEvent::KeyDown(modifier));

  const int key = code & InputKeyMask;
  // Keyboard events carry only the low 8 bits of the key.
  const int vkey = code & 0xFF;
  if (key == KeyWheelUp) {
    events.push_back(TInputEvent::Wheel(1));
  } else if (key == KeyWheelDown) {
    events.push_back(TInputEvent::Wheel(-1));
  } else {
    switch (code & InputQueryMask) {
    case InputPressed: events.push_back(TInputEvent::KeyDown(vkey)); break;
    case InputClicked: events.push_back(TInputEvent::KeyUp(vkey)); break;
    case InputPressedOrRepeating:
    case InputRepeating:
    case InputDown:
      // Down and up go in the same batch, one after the other.
      events.push_back(TInputEvent::KeyDown(vkey));
      events.push_back(TInputEvent::KeyUp(vkey));
      break;
    default: break;
    }
  }

  // The modifiers go up again, or they would stay held for good.
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
    events.push_back(TInputEvent::KeyUp(*it));
  queue_.Push(events);
}

void TInput::SetMousePos(int32_t x, int32_t y) {
  window_.MoveCursor(x, y);
  queue_.Push(TInputEvent::Motion(x, y));
}

void TInput::SetCursorVisible(bool visible) {
  // Showing the cursor again restarts the hide count.
  if (visible && !cursorVisible_)
    sinceMotionMs_ = 0;
  cursorVisible_ = visible;
}

void TInput::SetCursorHideTime(int32_t ms) {
  if (ms == hideDelayMs_)
    return;
  hideDelayMs_ = ms;
  // Pulled down to a lowered delay, so the cursor hides on the next Update.
  if (sinceMotionMs_ > ms)
    sinceMotionMs_ = ms;
  if (ms == 0)
    ShowCursor(true);
}

} // namespace vel
