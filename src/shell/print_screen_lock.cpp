/*
 * Runs a background thread that, each interval while enabled, hands the current text to the
 * clipboard's picture replacement. The setters, the getters and the loop share one mutex; the
 * destructor sets stopping_ under it, wakes the thread and joins it. thread_ is declared last, so
 * every other member is initialised before Run starts.
 */
#include "shell/print_screen_lock.h"

#include "platform/terminal_text.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace vel {

TPrintScreenLock::TPrintScreenLock(uint32_t intervalMs, TClipboard& clipboard)
    : clipboard_(clipboard), intervalMs_(intervalMs), thread_([this] { Run(); }) {}

TPrintScreenLock::~TPrintScreenLock() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TPrintScreenLock::SetText(std::string text) {
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
}

void TPrintScreenLock::SetEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

std::string TPrintScreenLock::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

bool TPrintScreenLock::Enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void TPrintScreenLock::Run() {
  std::unique_lock lock(mutex_);
  // A clipboard that fails ends the lock, not the program: the thread says so once and stops.
  try {
    // wait_for returns true only once stopping_ is set, which ends the loop; a timeout gives false
    // and one pass.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(intervalMs_), [this] { return stopping_; })) {
      if (!enabled_) continue;
      const std::string text = text_;
      // The text is copied under the lock, and the lock is released for the clipboard call so that
      // a slow clipboard does not block the setters or the destructor.
      lock.unlock();
      clipboard_.ReplacePictureWithText(text);
      lock.lock();
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vel: the screenshot lock stopped: %s\n", TerminalSafe(failure.what()).c_str());
  } catch (...) {
    std::fputs("vel: the screenshot lock stopped: unexpected error\n", stderr);
  }
}

} // namespace vel
