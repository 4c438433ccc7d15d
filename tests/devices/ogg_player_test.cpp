/*
 * Tests the player that mixes several stream slots into one 16-bit buffer: clamping of summed
 * samples, a master volume over the sum, closed and empty slots, and the rule that a stream
 * occupies only one slot. Each stream is a looping constant-level Ogg held in memory, and every
 * test holds a sound rig.
 */
#include "devices/ogg_player.h"
#include "devices/pcm16.h"
#include "support/sound_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vel {
namespace {

constexpr uint32_t kBuffer = 16384;

std::unique_ptr<TOggData> Stream(float level) {
  auto data = std::make_unique<TOggData>(kBuffer);
  const std::string ogg = test::ConstantOgg(level, 44100);
  EXPECT_TRUE(data->Open(std::make_unique<TMemoryStream>(ogg.data(), ogg.size())));
  // Looping so the stream never runs out during the two mixes.
  data->Play(true);
  return data;
}

// Samples of one mixed period, skipping the encoder's start-up ripple.
std::vector<int16_t> MixSteady(TOggPlayer& player) {
  std::vector<uint8_t> out(kBuffer / 2);
  // kBuffer / 2 bytes, 2048 stereo frames per mix; only the second call's samples are returned.
  player.Mix(out.data(), kBuffer / 2);
  player.Mix(out.data(), kBuffer / 2);
  std::vector<int16_t> samples;
  for (size_t i = 0; i < out.size(); i += 2) samples.push_back(ReadPcm16(out.data() + i));
  return samples;
}

class OggPlayerTest : public ::testing::Test {
protected:
  test::TSoundRig rig;
};

TEST_F(OggPlayerTest, FullScaleSumsClampSymmetrically) {
  struct Case {
    float level;
    int16_t expected;
  };
  // Two streams near 30000 each sum past the int16 range; positive sums clamp to 32767 and
  // negative ones to -32767, not -32768.
  for (const Case& c : {Case{30000.0f / 32768, 32767}, Case{-30000.0f / 32768, -32767}}) {
    auto a = Stream(c.level);
    auto b = Stream(c.level);
    TOggPlayer player(2);
    player.SetSlot(0, a.get());
    player.SetSlot(1, b.get());
    const auto samples = MixSteady(player);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [&](int16_t s) { return s == c.expected; }))
        << c.level;
  }
}

TEST_F(OggPlayerTest, MasterVolumeScalesTheSumAndSilentSlotsAreSkipped) {
  auto loud = Stream(0.25f);
  TOggData closed(kBuffer);
  TOggPlayer reference(1);
  reference.SetSlot(0, loud.get());
  const auto full = MixSteady(reference);

  auto again = Stream(0.25f);
  TOggPlayer player(3);
  // A closed stream in slot 0 and the empty slot 1 must add nothing to the mix.
  player.SetSlot(0, &closed);
  player.SetSlot(2, again.get());
  player.SetMasterVolume(100);
  const auto scaled = MixSteady(player);
  ASSERT_EQ(scaled.size(), full.size());
  // Master volume 100 of 255 scales each sample with truncation, e.g. 8000 * 100 / 255 = 3137;
  // every 97th sample is checked.
  for (size_t i = 0; i < full.size(); i += 97) EXPECT_EQ(scaled[i], full[i] * 100 / 255) << i;
}

TEST_F(OggPlayerTest, AStreamLivesInOneSlotAtATime) {
  auto a = Stream(0.1f);
  TOggPlayer player(3);
  player.SetSlot(0, a.get());
  // Placing a stream in a second slot empties the first.
  player.SetSlot(2, a.get());
  EXPECT_EQ(player.Slot(0), nullptr);
  EXPECT_EQ(player.Slot(2), a.get());
  player.SwapSlots(2, 1);
  EXPECT_EQ(player.Slot(1), a.get());
  player.SwapSlots(1, 3); // outside the table: ignored
  EXPECT_EQ(player.Slot(1), a.get());
  // Empty slots answer the neutral values.
  EXPECT_EQ(player.GetVolume(0), 1.0);
  EXPECT_EQ(player.GetBandGain(0, 5), 1.0f);
  EXPECT_EQ(player.GetStatus(0), 0);
}

} // namespace
} // namespace vel
