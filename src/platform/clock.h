#pragma once
#include <atomic>
#include <cstdint>

namespace vel {

// Milliseconds since the engine started, from a monotonic clock.
// Tests replace the source with a clock they advance themselves.
class TClockSource {
public:
  virtual ~TClockSource() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // Sleeps until NowMs reaches `ms` (not at all when it has).
  virtual void SleepUntilMs(uint64_t ms) = 0;
};

uint64_t NowMs();
void SleepMs(uint32_t ms);
void SleepUntilMs(uint64_t ms);

// Installs a clock source for the whole process; nullptr restores the real clock.
// The caller keeps ownership and must keep it alive while installed.
void SetClockSource(TClockSource* source);

// A clock that moves only when told to; sleeping advances it by the time slept.
class TTestClock final : public TClockSource {
public:
  explicit TTestClock(uint64_t startMs = 0) : now_(startMs) {}
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  void SleepUntilMs(uint64_t ms) override {
    uint64_t now = now_;
    while (ms > now && !now_.compare_exchange_weak(now, ms)) {
    }
  }
  void Advance(uint64_t ms) { now_ += ms; }
  void Set(uint64_t ms) { now_ = ms; }

private:
  // Read by threads beside the main one (the gamepad thread).
  std::atomic<uint64_t> now_;
};

} // namespace vel
