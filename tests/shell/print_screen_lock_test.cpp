/*
 * Runs TPrintScreenLock against test clipboards. While enabled, its background thread keeps
 * replacing the clipboard's picture with the lock's text at the given interval in milliseconds. It
 * stops when disabled or destroyed, and it ends after the first replace that throws.
 */
#include "shell/print_screen_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace vel {
namespace {

class TCountingClipboard final : public TClipboard {
public:
  void ReplacePictureWithText(std::string_view text) override {
    // The lock's thread writes here while the test reads, so both sides take mutex.
    std::lock_guard lock(mutex);
    last = std::string(text);
    ++calls;
  }
  int Calls() {
    std::lock_guard lock(mutex);
    return calls;
  }
  std::mutex mutex;
  std::string last;
  int calls = 0;
};

TEST(PrintScreenLock, ReplacesWhileEnabledWithItsText) {
  TCountingClipboard clipboard;
  TPrintScreenLock lock(1, clipboard);
  EXPECT_EQ(lock.Text(), "Lock ScreenShot !!");
  EXPECT_TRUE(lock.Enabled());
  lock.SetText("***");
  while (clipboard.Calls() < 3) std::this_thread::yield();
  lock.SetEnabled(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a check under way may still finish
  const int calls = clipboard.Calls();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // No new call in the next 20 ms shows that disabling stopped the replacing.
  EXPECT_EQ(clipboard.Calls(), calls);
  std::lock_guard guard(clipboard.mutex);
  EXPECT_EQ(clipboard.last, "***");
}

// A minute-long interval would hold destruction up were the thread sleeping.
TEST(PrintScreenLock, StopsAtOnceWhateverTheInterval) {
  TCountingClipboard clipboard;
  { TPrintScreenLock lock(60000, clipboard); }
  EXPECT_EQ(clipboard.Calls(), 0);
}

class TFailingClipboard final : public TClipboard {
public:
  void ReplacePictureWithText(std::string_view) override {
    ++calls;
    calls.notify_all();
    throw std::runtime_error("the clipboard is gone");
  }
  std::atomic<int> calls{0};
};

TEST(PrintScreenLock, AClipboardThatFailsEndsTheLockWithOneLineNotTheProgram) {
  TFailingClipboard clipboard;
  testing::internal::CaptureStderr();
  {
    TPrintScreenLock lock(1, clipboard);
    // Blocks until the first call moves calls off 0; leaving the scope then destroys the lock, and
    // a count of exactly one shows no later replace was tried.
    clipboard.calls.wait(0);
  }
  EXPECT_EQ(clipboard.calls.load(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "vel: the screenshot lock stopped: the clipboard is gone\n");
}

} // namespace
} // namespace vel
