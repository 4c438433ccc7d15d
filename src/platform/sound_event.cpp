/*
 * Implements the event with one mutex and condition variable shared by the setter, the waiter and
 * WaitHandled. Each change notifies all threads, since each thread waits for a different
 * condition.
 */
#include "platform/sound_event.h"

#include <chrono>

namespace vel {

void TSoundEvent::Set() {
  std::lock_guard lock(mutex_);
  set_ = true;
  changed_.notify_all();
}

bool TSoundEvent::Wait(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  waiterIdle_ = true;
  changed_.notify_all();
  // Marking itself idle first lets WaitHandled return. The reset happens even on a timeout.
  const bool wasSet = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; });
  set_ = false;
  waiterIdle_ = false;
  return wasSet;
}

void TSoundEvent::AttachWaiter() {
  std::lock_guard lock(mutex_);
  waiterAttached_ = true;
  waiterIdle_ = false;
}

void TSoundEvent::DetachWaiter() {
  std::lock_guard lock(mutex_);
  waiterAttached_ = false;
  changed_.notify_all();
}

// Returns once the waiter has consumed the set and is back in Wait, or has detached.
void TSoundEvent::WaitHandled() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !waiterAttached_ || (!set_ && waiterIdle_); });
}

} // namespace vel
