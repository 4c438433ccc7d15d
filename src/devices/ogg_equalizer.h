#pragma once
#include "devices/fft.h"

#include <array>
#include <cstdint>
#include <span>

namespace vel {

// The 256-band equaliser of a stream: band gains that glide over time, applied
// to 16-bit stereo blocks through one complex 256-point transform for both
// channels (left real, right imaginary), 128 frames a hop.
class TOggEqualizer {
public:
  static constexpr int kBands = 256;

  TOggEqualizer();

  // Seconds > 0: glide to `gain` over that time; otherwise set at once.
  void SetBandGain(int band, float gain, float seconds);
  float GetBandGain(int band) const;
  // Every band from the curve through the control points (4 or 8), not below 0.
  void SetCurve(std::span<const float> points, float seconds);
  // Filters `frames` 16-bit stereo frames in place; nothing while every band
  // is flat and stays so.
  void Apply(uint8_t* block, uint32_t frames);

private:
  struct TBand {
    float current = 1.0f;
    float target = 1.0f;
    float step = 0.0f; // per frame
  };
  bool Active() const;
  void Glide(uint32_t frames);

  std::array<TBand, kBands> bands_;
  TFFT fft_;
  std::array<float, 64> historyLeft_{};
  std::array<float, 64> historyRight_{};
};

} // namespace vel
