#pragma once
#include <cstdint>

namespace vel {

// Automatic gain control: keeps a stream's peaks near a target level, backing
// off at once above it and creeping up after each quiet window below it.
class TAGC {
public:
  explicit TAGC(uint32_t blockBytes);

  // Gain back to the start gain, a fresh adjustment window.
  void Restart();
  // Restart and forget the peak, the window count and the quiet run.
  void Reset();
  // Target level, noise floor, adjustment rate and start gain; then Restart.
  // The control works only while target > floor.
  void SetParams(int32_t target, int32_t floor, float rate, float startGain);
  // Applies the gain to `count` 16-bit little-endian samples in place.
  void Process(uint8_t* samples, uint32_t count);

  float Gain() const { return gain_; }

private:
  uint32_t blockBytes_;
  float gain_ = 1.0f;
  uint32_t window_ = 0;
  uint32_t count_ = 0;
  int32_t peak_ = 0;
  uint32_t quietRun_ = 0;
  float startGain_ = 1.0f;
  int32_t target_ = 30000;
  int32_t floor_ = 800;
  float rate_ = 0.02f;
};

} // namespace vel
