#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clipboard.h"

namespace vel {

// A thread that, while enabled, replaces a picture put on the clipboard (a
// screenshot) by its text, checking every interval. It waits on a condition
// variable, so destruction stops it at once. A clipboard that throws ends the
// thread, with one line on standard error.
class TPrintScreenLock {
public:
  explicit TPrintScreenLock(uint32_t intervalMs, TClipboard& clipboard = DesktopClipboard());
  ~TPrintScreenLock();
  TPrintScreenLock(const TPrintScreenLock&) = delete;
  TPrintScreenLock& operator=(const TPrintScreenLock&) = delete;

  void SetText(std::string text);
  void SetEnabled(bool enabled);
  std::string Text() const;
  bool Enabled() const;

private:
  void Run();

  TClipboard& clipboard_;
  const uint32_t intervalMs_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::string text_ = "Lock ScreenShot !!"; // guarded by mutex_
  bool enabled_ = true;                     // guarded by mutex_
  bool stopping_ = false;                   // guarded by mutex_
  std::thread thread_;
};

} // namespace vel
