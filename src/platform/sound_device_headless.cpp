#include "platform/clock.h"
#include "platform/sound_device.h"
#include "platform/sound_wav_writer.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

// Frames mixed per step: small enough that a notification is handled well
// before the play cursor reaches the data it asks for.
constexpr uint32_t kSliceFrames = 256;

class THeadlessSoundDevice final : public TSoundDevice {
public:
  explicit THeadlessSoundDevice(std::unique_ptr<TWavWriter> wav) : wav_(std::move(wav)), startMs_(NowMs()) {}

  void Pump() override {
    const uint64_t now = NowMs();
    if (now < startMs_) return; // a clock set back before the opening has nothing due
    const uint64_t due = (now - startMs_) * kMixRate / 1000;
    while (mixedFrames_ < due) {
      const auto n = static_cast<uint32_t>(std::min<uint64_t>(due - mixedFrames_, kSliceFrames));
      notified_.clear();
      mixer_.Mix(out_.data(), n, &notified_);
      if (wav_) wav_->Append(out_.data(), n);
      mixedFrames_ += n;
      for (TSoundEvent* event : notified_) event->WaitHandled();
    }
  }

private:
  std::unique_ptr<TWavWriter> wav_;
  uint64_t startMs_;
  uint64_t mixedFrames_ = 0;
  std::vector<int16_t> out_ = std::vector<int16_t>(kSliceFrames * 2);
  std::vector<TSoundEvent*> notified_;
};

} // namespace

std::unique_ptr<TSoundDevice> OpenHeadlessSoundDevice(const std::filesystem::path& wavPath) {
  std::unique_ptr<TWavWriter> wav;
  if (!wavPath.empty()) {
    wav = TWavWriter::Create(wavPath);
    if (!wav) return nullptr;
  }
  return std::make_unique<THeadlessSoundDevice>(std::move(wav));
}

} // namespace vel
