/*
 * Filters 16-bit stereo blocks in place with 256 per-band gains that glide toward their targets.
 * The setters only fix targets and per-frame steps, and Glide moves the gains as Apply writes
 * output. Apply takes chunks of up to 192 frames behind 64 frames of saved history and scales the
 * transformed spectrum by each band's current gain. It writes back only the first 128 frames of a
 * full chunk, so the rest are read again as the start of the next chunk.
 */
#include "devices/ogg_equalizer.h"

#include "base/table_math.h"
#include "devices/pcm16.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

constexpr uint32_t kWindow = 256;
constexpr uint32_t kHistory = 64;
constexpr uint32_t kChunk = 192; // frames taken per transform
constexpr uint32_t kHop = 128;   // frames written per full chunk

// Clamps to the 16-bit range without -32768, then rounds halves to even; e.g. 40000.0 gives 32767
// and 2.5 gives 2.
int32_t Rounded(float v) { return RoundHalfEven(std::clamp(static_cast<double>(v), -32767.0, 32767.0)); }

} // namespace

TOggEqualizer::TOggEqualizer() : fft_(kWindow) {}

void TOggEqualizer::SetBandGain(int band, float gain, float seconds) {
  if (band < 0 || band >= kBands) return;
  TBand& b = bands_[band];
  if (seconds > 0) {
    b.target = gain;
    // A per-frame step; e.g. from 1.0 to 0.5 over 0.5 s it is -0.5 / 22050, about -0.0029 per
    // 128-frame hop.
    b.step = (b.target - b.current) / (seconds * 44100);
  } else {
    b.current = b.target = gain;
    b.step = 0;
  }
}

float TOggEqualizer::GetBandGain(int band) const {
  return band >= 0 && band < kBands ? bands_[band].current : 1.0f;
}

void TOggEqualizer::SetCurve(std::span<const float> p, float seconds) {
  if (p.empty()) return;
  const int n = static_cast<int>(p.size());
  for (int b = 0; b < kBands; ++b) {
    // Maps band 0 to the first point and band 255 to the last; with 4 points, band 85 gives x =
    // 1.0, so i = 1, t = 0 and the gain is p[1].
    const float x = static_cast<float>(b) * static_cast<float>(n - 1) / 255.0f;
    const int i = std::min(static_cast<int>(x), n - 1);
    const float t = x - static_cast<float>(i);
    const float gain = HermiteInterpolate(p[std::max(i - 1, 0)], p[i], p[std::min(i + 1, n - 1)],
                                          p[std::min(i + 2, n - 1)], t, 1.0f, 1.0f);
    SetBandGain(b, std::max(gain, 0.0f), seconds);
  }
}

bool TOggEqualizer::Active() const {
  return std::any_of(bands_.begin(), bands_.end(), [](const TBand& b) {
    return std::abs(b.current - 1.0f) + std::abs(b.target - 1.0f) > 0.01f;
  });
}

void TOggEqualizer::Glide(uint32_t frames) {
  for (TBand& b : bands_) {
    const float move = static_cast<float>(frames) * b.step;
    // Snaps to the target when this move would pass it, so a glide never overshoots.
    if (std::abs(b.current - b.target) < std::abs(move)) {
      b.current = b.target;
      b.step = 0;
    } else {
      b.current += move;
    }
  }
}

void TOggEqualizer::Apply(uint8_t* block, uint32_t frames) {
  if (!Active()) return;
  uint32_t position = 0;
  while (position < frames) {
    const uint32_t n = std::min(frames - position, kChunk);
    const uint32_t written = n == kChunk ? kHop : n;
    // Gains move by the frames this chunk writes, so a glide of S seconds
    // ends after S * 44100 frames of output.
    Glide(written);

    uint8_t* chunk = block + 4 * position;
    auto& re = fft_.re;
    auto& im = fft_.im;
    std::copy(historyLeft_.begin(), historyLeft_.end(), re.begin());
    std::copy(historyRight_.begin(), historyRight_.end(), im.begin());
    for (uint32_t i = 0; i < kWindow - kHistory; ++i) {
      // A short last chunk repeats its final frame to fill the window.
      const uint32_t f = std::min(i, n - 1);
      re[kHistory + i] = ReadPcm16(chunk + 4 * f);
      im[kHistory + i] = ReadPcm16(chunk + 4 * f + 2);
    }
    // Keeps the raw 64 frames just before where the next chunk starts, taken before windowing
    // alters re and im.
    const uint32_t from = n == kChunk ? kHop : n;
    std::copy(re.begin() + from, re.begin() + from + kHistory, historyLeft_.begin());
    std::copy(im.begin() + from, im.begin() + from + kHistory, historyRight_.begin());

    fft_.ApplyAnalysisWindow();
    fft_.Forward();
    // Bin k takes even band 2k and bin 255 - k takes odd band 2k + 1, so each bin gets exactly one
    // band.
    for (uint32_t k = 0; k < kWindow / 2; ++k) {
      const float low = bands_[2 * k].current;
      const float high = bands_[2 * k + 1].current;
      re[k] *= low;
      im[k] *= low;
      re[kWindow - 1 - k] *= high;
      im[kWindow - 1 - k] *= high;
    }
    fft_.Inverse();
    fft_.ApplySynthesisWindow();
    fft_.ClampOutput();

    for (uint32_t i = 0; i < written; ++i) {
      WritePcm16(chunk + 4 * i, Rounded(re[kHistory + i]));
      WritePcm16(chunk + 4 * i + 2, Rounded(im[kHistory + i]));
    }
    position += written;
  }
}

} // namespace vel
