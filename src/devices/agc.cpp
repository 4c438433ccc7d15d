#include "devices/agc.h"

#include "devices/pcm16.h"

#include <algorithm>
#include <cstdlib>

namespace vel {

TAGC::TAGC(uint32_t blockBytes) : blockBytes_(blockBytes) { Reset(); }

void TAGC::Restart() {
  gain_ = startGain_;
  window_ = blockBytes_ / 4;
}

void TAGC::Reset() {
  Restart();
  count_ = 0;
  peak_ = 0;
  quietRun_ = 0;
}

void TAGC::SetParams(int32_t target, int32_t floor, float rate, float startGain) {
  target_ = target;
  floor_ = floor;
  rate_ = rate;
  startGain_ = startGain;
  Restart();
}

void TAGC::Process(uint8_t* samples, uint32_t count) {
  if (target_ <= floor_) return;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t s = ReadPcm16(samples + 2 * i);
    int32_t y = RoundHalfEven(s * static_cast<double>(gain_));
    const int32_t a = std::abs(y);
    quietRun_ = std::abs(s) >= floor_ ? 0 : quietRun_ + 1;
    if (a >= target_) {
      gain_ -= static_cast<float>(a) / target_ * rate_;
      peak_ = 0;
      count_ = 0;
      // The sample that crossed the target is held just below it, so peaks
      // never pass the target.
      const int32_t limit = std::min(target_ - 1, 32760);
      y = std::clamp(y, -limit, limit);
    } else {
      peak_ = std::max(peak_, a);
      if (++count_ > window_) {
        if (quietRun_ <= window_) {
          // A window that never rose above 0 has nothing to measure.
          if (peak_ > 0) gain_ += static_cast<float>(target_) / peak_ * rate_;
          peak_ = 0;
          count_ = 0;
        } else {
          gain_ += 10 * rate_ * (1 - gain_); // long quiet: drift back toward 1
        }
      }
    }
    WritePcm16(samples + 2 * i, std::clamp(y, -32768, 32767));
  }
}

} // namespace vel
