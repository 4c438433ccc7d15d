/*
 * Routes the free NowMs, SleepMs and SleepUntilMs calls to the installed clock source, or to a
 * process-wide real clock when none is installed. The real clock counts milliseconds on
 * CLOCK_MONOTONIC from the moment it is constructed, which is the first call that reaches it.
 * SleepUntilMs adds that start back to sleep until an absolute monotonic time.
 */
#include "platform/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace vel {
namespace {

class TRealClock final : public TClockSource {
public:
  TRealClock() : start_(Monotonic()) {}
  uint64_t NowMs() override { return Monotonic() - start_; }
  void SleepMs(uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the time remaining back into ts, so after a signal the loop sleeps only the
    // rest.
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
  }
  // An absolute wake-up: the kernel wakes the thread within a fraction of a
  // millisecond after the clock reaches the time, with no spinning.
  void SleepUntilMs(uint64_t ms) override {
    const uint64_t at = start_ + ms;
    const timespec ts{static_cast<time_t>(at / 1000), static_cast<long>(at % 1000) * 1000000L};
    // clock_nanosleep returns the error number instead of setting errno, and an absolute time
    // needs no adjustment on retry.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }

private:
  static uint64_t Monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }
  uint64_t start_;
};

TRealClock& RealClock() {
  static TRealClock clock;
  return clock;
}

std::atomic<TClockSource*> installed{nullptr};

TClockSource& Current() {
  TClockSource* source = installed.load(std::memory_order_acquire);
  return source ? *source : RealClock();
}

} // namespace

uint64_t NowMs() { return Current().NowMs(); }
void SleepMs(uint32_t ms) { Current().SleepMs(ms); }
void SleepUntilMs(uint64_t ms) { Current().SleepUntilMs(ms); }
void SetClockSource(TClockSource* source) { installed.store(source, std::memory_order_release); }

} // namespace vel
