#pragma once
#include <cstdint>
#include <vector>

namespace vel {

// A radix-2 complex FFT of N points (a power of two) working in place on
// `re` and `im`, with the Hann analysis window centred on N/2 and its inverse.
class TFFT {
public:
  explicit TFFT(uint32_t n);

  // Transform with e^(-2 pi i jk / N), divided by N.
  void Forward();
  // Transform with e^(+2 pi i jk / N), not divided.
  void Inverse();
  void ApplyAnalysisWindow();
  // Undoes the analysis window; the window's zero at position 0 leaves 0 there.
  void ApplySynthesisWindow();
  void ClampOutput();

  std::vector<float> re;
  std::vector<float> im;

private:
  void Transform(float sign);

  uint32_t n_;
  std::vector<float> sine_; // 3N/4 entries: sin(2 pi k / N); entry k + N/4 is cos
  std::vector<uint32_t> reversed_;
  std::vector<float> window_;
  std::vector<float> inverseWindow_;
};

} // namespace vel
