/*
 * Tests the FFT, the equalizer and the automatic gain control on interleaved 16-bit stereo PCM,
 * where each frame is four bytes: left sample, then right. Tone builds the shared test signal. The
 * FFT tests check how the forward transform scales, that the inverse restores the input, and how
 * the two windows behave. The equalizer tests check band gains set from curves, a flat setting,
 * halving and the timing of a glide. The AGC tests check level control, bypass, silence and how
 * the gain product is rounded.
 */
#include "devices/agc.h"
#include "devices/fft.h"
#include "devices/ogg_equalizer.h"
#include "devices/pcm16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace vel {
namespace {

// Frame f holds s = round(amplitude * sin(f * step)) on the left and -s on the right, so both
// channels have the same magnitude; at amplitude 32767 the negation still fits in 16 bits.
std::vector<uint8_t> Tone(uint32_t frames, double amplitude, double step = 0.05) {
  std::vector<uint8_t> block(frames * 4);
  for (uint32_t f = 0; f < frames; ++f) {
    const auto s = static_cast<int32_t>(std::lround(amplitude * std::sin(f * step)));
    WritePcm16(&block[4 * f], s);
    WritePcm16(&block[4 * f + 2], -s);
  }
  return block;
}

TEST(FFT, ForwardScalesAndInverseRestores) {
  TFFT fft(256);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1000, 1000);
  std::vector<float> re(256), im(256);
  // Each value is written to the transform and to a copy, so the round trip can be compared with
  // the input.
  for (int i = 0; i < 256; ++i) fft.re[i] = re[i] = value(random), fft.im[i] = im[i] = value(random);
  fft.Forward();
  float sumRe = 0;
  for (float v : re) sumRe += v;
  // Bin 0 of the forward transform is the mean of the real inputs, not their sum, so the forward
  // pass divides by N = 256.
  EXPECT_NEAR(fft.re[0], sumRe / 256, 1e-2);
  fft.Inverse();
  for (int i = 0; i < 256; ++i) {
    EXPECT_NEAR(fft.re[i], re[i], 0.05) << i;
    EXPECT_NEAR(fft.im[i], im[i], 0.05) << i;
  }
}

TEST(FFT, SynthesisWindowIsFiniteWhereTheWindowIsZero) {
  TFFT fft(256);
  std::fill(fft.re.begin(), fft.re.end(), 100.0f);
  std::fill(fft.im.begin(), fft.im.end(), 100.0f);
  fft.ApplyAnalysisWindow();
  // The analysis window is zero at index 0, and the synthesis window must leave that zero finite
  // rather than divide by it.
  EXPECT_EQ(fft.re[0], 0.0f);
  fft.ApplySynthesisWindow();
  EXPECT_EQ(fft.re[0], 0.0f);
  // Away from the zero, synthesis undoes analysis and returns the original 100.
  EXPECT_NEAR(fft.re[1], 100.0f, 1e-3);
  EXPECT_NEAR(fft.re[128], 100.0f, 1e-3);
}

TEST(Equalizer, FlatBandsLeaveTheBlockUntouched) {
  TOggEqualizer eq;
  std::vector<uint8_t> block(4000);
  std::mt19937 random(3);
  for (auto& b : block) b = static_cast<uint8_t>(random());
  const auto before = block;
  eq.SetBandGain(5, 1.0f, 0);
  // With every band flat the output must match the input byte for byte, so no rounding may reach
  // the block.
  eq.Apply(block.data(), 1000);
  EXPECT_EQ(block, before);
}

TEST(Equalizer, CurvesSetEveryBand) {
  TOggEqualizer eq;
  eq.SetCurve(std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}, 0);
  for (int b = 0; b < 256; ++b) EXPECT_FLOAT_EQ(eq.GetBandGain(b), 0.5f) << b;

  // Point i of an 8-point curve falls on band 255 * i / 7, and the bands in between are
  // interpolated.
  eq.SetCurve(std::vector<float>{1, 1, 1, 1, 0, 1, 1, 1}, 0);
  EXPECT_FLOAT_EQ(eq.GetBandGain(0), 1.0f);
  EXPECT_NEAR(eq.GetBandGain(146), 0.0f, 1e-3); // x = 146 * 7 / 255 = 4.008, the dip
  EXPECT_FLOAT_EQ(eq.GetBandGain(255), 1.0f);

  // A negative point is clamped, so band 85 (x = 85 * 3 / 255 = 1) is exactly 0.
  eq.SetCurve(std::vector<float>{1, -1, 1, 1}, 0);
  for (int b = 0; b < 256; ++b) EXPECT_GE(eq.GetBandGain(b), 0.0f) << b;
  EXPECT_EQ(eq.GetBandGain(85), 0.0f); // x = 1, the negative point
}

TEST(Equalizer, HalfGainEverywhereHalvesTheSignal) {
  TOggEqualizer eq;
  eq.SetCurve(std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}, 0);
  const auto in = Tone(2000, 10000);
  auto out = in;
  eq.Apply(out.data(), 2000);
  for (uint32_t f = 64; f < 2000; ++f) { // the first frames follow a silent history
    EXPECT_NEAR(ReadPcm16(&out[4 * f]), ReadPcm16(&in[4 * f]) / 2.0, 2.0) << f;
    EXPECT_NEAR(ReadPcm16(&out[4 * f + 2]), ReadPcm16(&in[4 * f + 2]) / 2.0, 2.0) << f;
  }
}

// A two-second glide ends after 88200 frames of filtered sound.
TEST(Equalizer, GlideReachesItsTargetAfterItsTimeInFrames) {
  TOggEqualizer eq;
  eq.SetBandGain(10, 0.5f, 2.0f);
  // Gain change per frame for a 0.5 drop spread over 88200 frames.
  const float step = 0.5f / 88200;
  auto block = Tone(4410, 8000);
  uint32_t frames = 0;
  // 19 blocks of 4410 frames run, 83790 frames in all; the next call adds 4026 more, which leaves
  // the glide 384 frames short of its end.
  for (; frames + 4410 <= 88200 - 4410; frames += 4410) eq.Apply(block.data(), 4410);
  eq.Apply(block.data(), 4410 - 384);
  // With 384 frames left the gain must still be more than 300 steps above the target.
  EXPECT_GT(eq.GetBandGain(10) - 0.5f, 300 * step);
  eq.Apply(block.data(), 384);
  EXPECT_NEAR(eq.GetBandGain(10), 0.5f, 1e-4);
  eq.Apply(block.data(), 4410);
  // Once the glide is over the gain holds the target exactly.
  EXPECT_EQ(eq.GetBandGain(10), 0.5f);
}

TEST(AGC, PullsAFullScaleSineBelowTheTarget) {
  TAGC agc(16384);
  auto block = Tone(44100, 32767, 0.1);
  // The count is in samples, two per stereo frame.
  agc.Process(block.data(), 44100 * 2);
  int peak = 0;
  for (uint32_t i = 0; i < 88200; ++i) peak = std::max(peak, std::abs(int{ReadPcm16(&block[2 * i])}));
  EXPECT_LT(peak, 30000);
  EXPECT_GT(peak, 20000);
  EXPECT_LT(agc.Gain(), 1.0f);
}

TEST(AGC, LevelZeroPassesSamplesUnchanged) {
  TAGC agc(16384);
  // A target level of 0 turns the AGC off, so the block must come back unchanged.
  agc.SetParams(0, 800, 0.02f, 1.0f);
  auto block = Tone(1000, 32767);
  const auto before = block;
  agc.Process(block.data(), 2000);
  EXPECT_EQ(block, before);
}

TEST(AGC, SilentWindowWithoutQuietRunDoesNotDivideByZero) {
  TAGC agc(64); // a 16-sample window
  agc.SetParams(30000, -1, 0.02f, 1.0f); // every sample counts as loud enough
  std::vector<uint8_t> zeros(200);
  agc.Process(zeros.data(), 100);
  // An all-silent window must leave the gain at 1 and the samples at zero.
  EXPECT_EQ(agc.Gain(), 1.0f);
  EXPECT_EQ(zeros, std::vector<uint8_t>(200, 0));
}

// The gain is applied in double precision and halves go to the even neighbour:
// 1625 * 1.3f is 2112.49992 (2113 when the product is rounded to single first).
TEST(AGC, RoundsTheDoubleProductHalfToEven) {
  struct Case {
    float gain;
    int32_t in;
    int32_t out;
  };
  // Worked cases: 1.5 * 3 = 4.5 gives 4 and 1.5 * 5 = 7.5 gives 8; 0.5 * 1 = 0.5 gives 0 and 2.5 *
  // 1 = 2.5 gives 2; negative inputs mirror the positive ones.
  const Case cases[] = {{1.3f, 1625, 2112}, {1.3f, -1625, -2112}, {1.5f, 3, 4},  {1.5f, 5, 8},   {1.5f, -3, -4},
                        {1.5f, -5, -8},     {0.5f, 1, 0},         {0.5f, 3, 2}, {0.5f, -1, 0}, {2.5f, 1, 2},
                        {1.25f, 2, 2},      {1.25f, 6, 8}};
  for (const Case& c : cases) {
    TAGC agc(4096);
    // The last argument is the gain, which the test expects to be applied unchanged to the first
    // sample processed.
    agc.SetParams(30000, 800, 0.02f, c.gain);
    uint8_t sample[2];
    WritePcm16(sample, c.in);
    agc.Process(sample, 1);
    EXPECT_EQ(ReadPcm16(sample), c.out) << c.in << " * " << c.gain;
  }
}

} // namespace
} // namespace vel
