/*
 * Implements the in-place radix-2 FFT declared for TFFT: the constructor precomputes a sine table,
 * the bit-reversal permutation and the Hann window with its reciprocal. Transform first reorders
 * both arrays by bit reversal, then runs butterfly passes of doubling length over them. Forward
 * and Inverse differ only in the sign of the twiddle angle and in Forward's division by N, and the
 * window methods multiply both arrays element by element.
 */
#include "devices/fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vel {

TFFT::TFFT(uint32_t n) : re(n), im(n), n_(n), sine_(3 * n / 4), reversed_(n), window_(n), inverseWindow_(n) {
  // Only 3N/4 entries are needed: the largest angle a butterfly reads is below N/2, so angle + N/4
  // for the cosine stays below 3N/4.
  for (uint32_t k = 0; k < sine_.size(); ++k) sine_[k] = static_cast<float>(std::sin(2 * std::numbers::pi * k / n));
  uint32_t bits = 0;
  while ((1u << bits) < n) ++bits;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = 0;
    // Mirrors the low `bits` bits of i; with n = 8 (bits = 3), i = 1 (001) maps to 4 (100).
    for (uint32_t b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    reversed_[i] = r;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // Zero at i = 0, where the cosine of minus pi is -1, and 1 at i = N/2.
    window_[i] = static_cast<float>(0.5 + 0.5 * std::cos(2 * std::numbers::pi * (static_cast<double>(i) - n / 2.0) / n));
    inverseWindow_[i] = window_[i] > 0 ? 1.0f / window_[i] : 0.0f;
  }
}

void TFFT::Transform(float sign) {
  for (uint32_t i = 0; i < n_; ++i) {
    const uint32_t j = reversed_[i];
    // Swapping only when i < j exchanges each pair once; a second swap would undo the first.
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  // sine_[angle + N/4] is sin(2 pi (angle + N/4) / N), that is cos(2 pi angle / N).
  const uint32_t quarter = n_ / 4;
  for (uint32_t length = 2; length <= n_; length *= 2) {
    const uint32_t stride = n_ / length;
    const uint32_t halfLength = length / 2;
    for (uint32_t start = 0; start < n_; start += length) {
      for (uint32_t k = 0; k < halfLength; ++k) {
        const uint32_t angle = k * stride; // twiddle e^(sign * 2 pi i angle / N)
        const float c = sine_[angle + quarter];
        const float s = sign * sine_[angle];
        const uint32_t a = start + k;
        const uint32_t b = a + halfLength;
        const float tr = re[b] * c - im[b] * s;
        const float ti = re[b] * s + im[b] * c;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
}

void TFFT::Forward() {
  Transform(-1.0f);
  const float scale = 1.0f / static_cast<float>(n_);
  for (uint32_t i = 0; i < n_; ++i) {
    re[i] *= scale;
    im[i] *= scale;
  }
}

void TFFT::Inverse() { Transform(1.0f); }

void TFFT::ApplyAnalysisWindow() {
  for (uint32_t i = 0; i < n_; ++i) {
    re[i] *= window_[i];
    im[i] *= window_[i];
  }
}

void TFFT::ApplySynthesisWindow() {
  for (uint32_t i = 0; i < n_; ++i) {
    re[i] *= inverseWindow_[i];
    im[i] *= inverseWindow_[i];
  }
}

void TFFT::ClampOutput() {
  for (uint32_t i = 0; i < n_; ++i) {
    // Limits both parts to plus or minus 32767, the largest magnitude of a signed 16-bit value.
    re[i] = std::clamp(re[i], -32767.0f, 32767.0f);
    im[i] = std::clamp(im[i], -32767.0f, 32767.0f);
  }
}

} // namespace vel
