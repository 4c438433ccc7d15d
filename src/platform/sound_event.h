#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vel {

// An auto-reset event that the sound mixer sets when a buffer's play cursor
// reaches one of its notification positions or the buffer stops. One thread
// waits on it. The headless backend, which mixes on the caller's thread, waits
// after setting it until that thread has handled the notification, so a pumped
// run refills its buffers at exactly the same points every time.
class TSoundEvent {
public:
  void Set();
  // True when the event was set before `timeoutMs` passed; resets it.
  bool Wait(uint32_t timeoutMs);

  // The waiting thread announces itself before its first Wait and leaves after
  // its last one; WaitHandled returns at once while no thread waits.
  void AttachWaiter();
  void DetachWaiter();
  // Blocks until the event is no longer set and its thread is back in Wait.
  void WaitHandled();

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;             // guarded by mutex_
  bool waiterAttached_ = false;  // guarded by mutex_
  bool waiterIdle_ = false;      // guarded by mutex_: the waiter sits in Wait
};

} // namespace vel
