/*
 * Queues input events from any thread under one lock and, on the main thread, folds the drained
 * events into a key table, pointer position and focus flag. Producers call Push; the main thread
 * calls TakeAll, passes each event to TInputEventState::Apply, then calls SampleKeys once per
 * frame, which clears the pressed marks.
 */
#include "platform/input_events.h"

namespace vel {

void TInputEventQueue::Append(const TInputEvent& event) {
  // Only the newest queued event is compared: Motion(1,1) then Motion(5,5) leaves one Motion(5,5),
  // but Motion, KeyDown, Motion keeps all three.
  if (event.kind == TInputEventKind::Motion && !events_.empty() &&
      events_.back().kind == TInputEventKind::Motion) {
    events_.back() = event;
    return;
  }
  events_.push_back(event);
}

void TInputEventQueue::Push(const TInputEvent& event) {
  std::lock_guard lock(mutex_);
  Append(event);
}

void TInputEventQueue::Push(std::span<const TInputEvent> events) {
  // One lock for the whole span keeps the batch contiguous against pushes from other threads.
  std::lock_guard lock(mutex_);
  for (const TInputEvent& event : events)
    Append(event);
}

std::vector<TInputEvent> TInputEventQueue::TakeAll() {
  std::vector<TInputEvent> taken;
  std::lock_guard lock(mutex_);
  taken.swap(events_);
  return taken;
}

TInputEventQueue& SystemInputQueue() {
  static TInputEventQueue queue;
  return queue;
}

void TInputEventState::Apply(const TInputEvent& event) {
  switch (event.kind) {
  case TInputEventKind::KeyDown:
  case TInputEventKind::ButtonDown:
    if (event.key >= 0 && event.key < vk::Count) {
      down_[event.key] = 1;
      pressed_[event.key] = 1;
    }
    break;
  case TInputEventKind::KeyUp:
  case TInputEventKind::ButtonUp:
    if (event.key >= 0 && event.key < vk::Count)
      down_[event.key] = 0;
    break;
  case TInputEventKind::Motion: pointer_ = TPointerPos{event.x, event.y}; break;
  case TInputEventKind::PointerShift: // the reader turns it into a motion (it knows the window)
  case TInputEventKind::Wheel: break;
  case TInputEventKind::FocusGained: active_ = true; break;
  case TInputEventKind::FocusLost: active_ = false; break;
  }
}

bool TInputEventState::IsDown(int key) const {
  if (key < 0 || key >= vk::Count)
    return false;
  if (down_[key])
    return true;
  // A side modifier that is down counts for its generic code, so IsDown(Shift) is true while only
  // LShift is held.
  for (int side = vk::LShift; side <= vk::RAlt; ++side)
    if (down_[side] && vk::GenericKey(side) == key)
      return true;
  return false;
}

std::array<uint8_t, vk::Count> TInputEventState::SampleKeys() {
  std::array<uint8_t, vk::Count> sample;
  for (int k = 0; k < vk::Count; ++k)
    sample[k] = down_[k] | pressed_[k];
  for (int side = vk::LShift; side <= vk::RAlt; ++side)
    if (sample[side])
      sample[vk::GenericKey(side)] = 1;
  pressed_.fill(0);
  return sample;
}

} // namespace vel
