#include "shell/headless_pad.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace vel {

struct THeadlessPads::TShared {
  std::mutex mutex;
  std::condition_variable read;
  TJoystickReading reading; // guarded by mutex
  uint64_t reads = 0;       // guarded by mutex
  bool opened = false;      // guarded by mutex
};

namespace {

class THeadlessPad final : public TJoystickDevice {
public:
  explicit THeadlessPad(std::shared_ptr<THeadlessPads::TShared> shared) : shared_(std::move(shared)) {}
  const std::string& ProductName() const override { return name_; }
  int32_t Instance() const override { return 1; }
  bool CanRumble() const override { return false; }
  bool Read(TJoystickReading& out) override {
    std::lock_guard lock(shared_->mutex);
    out = shared_->reading;
    ++shared_->reads;
    shared_->read.notify_all();
    return true;
  }

private:
  std::shared_ptr<THeadlessPads::TShared> shared_;
  std::string name_ = "headless pad";
};

} // namespace

THeadlessPads::THeadlessPads() : shared_(std::make_shared<TShared>()) {}

std::unique_ptr<TJoystickDevice> THeadlessPads::Open(int32_t index) {
  if (index != 0) return nullptr;
  std::lock_guard lock(shared_->mutex);
  shared_->opened = true;
  return std::make_unique<THeadlessPad>(shared_);
}

bool THeadlessPads::Change(const std::function<void(TJoystickReading&)>& change) {
  {
    std::lock_guard lock(shared_->mutex);
    change(shared_->reading);
  }
  return Settle();
}

bool THeadlessPads::Settle() {
  std::unique_lock lock(shared_->mutex);
  if (!shared_->opened) return true;
  // The read under way may have begun before this call; the one after it
  // begins only once the cycle that saw the reading has queued its events.
  const uint64_t target = shared_->reads + 2;
  // A pad thread that stopped (the game ending) leaves the wait after a while.
  return shared_->read.wait_for(lock, std::chrono::seconds(2), [&] { return shared_->reads >= target; });
}

void THeadlessPads::Hold(uint32_t buttons) {
  Change([buttons](TJoystickReading& reading) {
    for (size_t i = 0; i < reading.buttons.size(); ++i) reading.buttons[i] = i < 32 && (buttons >> i & 1) ? 128 : 0;
  });
}

} // namespace vel
