#include "devices/stream_sound.h"
#include "support/sound_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vel {
namespace {

// Left-channel frequency over `seconds` from `start` (in frames), by zero crossings.
double Frequency(const std::vector<int16_t>& stereo, size_t start, double seconds) {
  const auto frames = static_cast<size_t>(seconds * 44100);
  int crossings = 0;
  for (size_t f = start + 1; f < start + frames && 2 * f < stereo.size(); ++f)
    crossings += (stereo[2 * f - 2] < 0) != (stereo[2 * f] < 0);
  return crossings / 2.0 / seconds;
}

double Rms(const std::vector<int16_t>& stereo, size_t start, size_t frames) {
  double sum = 0;
  for (size_t f = start; f < start + frames; ++f) sum += static_cast<double>(stereo[2 * f]) * stereo[2 * f];
  return std::sqrt(sum / frames);
}

// The sample game's music, made by our tool, played as the game starts it:
// faded in over 2 s, looping from 1.0 s back after the end at 4.0 s.
TEST(DemoMusic, FadesInAndLoopsBackToItsLoopStart) {
  test::TSoundRig rig;
  const auto ogg = rig.Folder().Path() / "theme.ogg";
  const auto voice = rig.Folder().Path() / "voice.ogg";
  ASSERT_EQ(std::system((std::string(VEL_BINARY_DIR "/velmusic ") + ogg.string() + " " + voice.string()).c_str()), 0);
  std::ifstream in(ogg, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<int16_t> reference = test::DecodeOggReference(bytes);
  ASSERT_EQ(reference.size(), 2u * 44100 * 4);

  {
    TSSound streams(rig.Device(), 32768);
    ASSERT_TRUE(streams.LoadFromFile(0, "theme.ogg", 0, false, 0));
    EXPECT_EQ(streams.GetLength(0), 4.0);
    streams.SetVolume(0, 0, 0);
    streams.Play(0, true);
    streams.SetVolume(0, 255, 2000);
    rig.Run(6000);
  }
  rig.CloseDevice();
  const auto heard = test::ReadWavSamples(rig.WavPath());
  size_t start = 0;
  while (2 * start < heard.size() && heard[2 * start] == 0) ++start;
  ASSERT_LT(start, 44100u / 2);
  ASSERT_GE(heard.size(), 2 * (start + 44100 * 5 + 44100 / 2));

  // Fade: a quarter second in, the level is a small part of the full one.
  const double early = Rms(heard, start + 4410, 8820);
  const double full = Rms(heard, start + 44100 * 5 / 2 + 4410, 8820);
  EXPECT_GT(full, 5000);
  EXPECT_LT(early, full * 0.3);

  // Each note's middle: heard before the end as in the file, after it from the loop start.
  for (double t = 0.25; t < 5.5; t += 0.5) {
    const double inFile = t < 4.0 ? t : 1.0 + (t - 4.0);
    const double expected = Frequency(reference, static_cast<size_t>((inFile - 0.15) * 44100), 0.3);
    const double got = Frequency(heard, start + static_cast<size_t>((t - 0.15) * 44100), 0.3);
    EXPECT_NEAR(got, expected, 8.0) << "at " << t << " s";
  }
}

} // namespace
} // namespace vel
