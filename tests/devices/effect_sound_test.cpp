/*
 * Checks TDSound, the effect channel component, against a sound rig device: volume to attenuation,
 * the channel range, the replay delay, failed and over-budget loads, saving and loading channel
 * state, deferred requests and the forced-off mode. The fixture adds short constant tones, a
 * six-second one and a file that is not a sound to the rig; the teardown clears the data hooks and
 * RefreshAfterFastForward, which are global and would otherwise reach later tests.
 */
#include "devices/effect_sound.h"
#include "support/sound_rig.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class EffectSoundTest : public ::testing::Test {
protected:
  void SetUp() override {
    rig.AddFile("se.ogg", test::ConstantOgg(0.2f, 22050));
    rig.AddFile("other.ogg", test::ConstantOgg(0.3f, 22050));
    rig.AddFile("long.ogg", test::ConstantOgg(0.2f, 44100 * 6));
    rig.AddFile("broken.ogg", "not a sound");
    effects = std::make_unique<TDSound>(rig.Device());
  }
  void TearDown() override {
    effects.reset();
    SetExistsHook(nullptr);
    SetOpenHook(nullptr);
    SystemConfig.RefreshAfterFastForward = 0;
  }
  // The device reports attenuation in hundredths of a decibel, the same unit as
  // TDSound::Attenuation.
  int32_t DeviceVolume(int ch) { return rig.Device().GetChannel(ch)->Volume(); }
  std::string Saved() {
    TMemoryStream stream;
    EXPECT_TRUE(effects->SaveToStream(&stream));
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
  }

  test::TSoundRig rig;
  std::unique_ptr<TDSound> effects;
};

// The cases fit v = volume · group / 255, truncated, giving (v − 255) · 12, and -9000 when v is 0:
// 128 gives -1524, 1 gives -3048, and 1 · 254 / 255 truncates to 0.
TEST(EffectAttenuation, HundredthsOfADecibelFromVolumeAndGroup) {
  struct Case {
    int32_t volume, group, expected;
  };
  for (const Case& c : {Case{255, 255, 0}, Case{128, 255, -1524}, Case{0, 255, -9000}, Case{255, 128, -1524},
                        Case{1, 255, -3048}, Case{1, 254, -9000}})
    EXPECT_EQ(TDSound::Attenuation(c.volume, c.group), c.expected) << c.volume << " " << c.group;
}

TEST_F(EffectSoundTest, OneChannelLessThanTheDeviceAndSwapsStayInside) {
  // Channel 15 is out of range, so swapping with it leaves channel 14 as it was; swapping 14 with
  // 0 moves the record and empties 14.
  ASSERT_EQ(effects->ChannelCount(), 15);
  ASSERT_TRUE(effects->LoadFromFile(14, "se.ogg", 2, false, 0));
  effects->SwapChannels(14, 15);
  EXPECT_EQ(effects->Record(14).fileName, "se.ogg");
  effects->SwapChannels(14, 0);
  EXPECT_EQ(effects->Record(0).fileName, "se.ogg");
  EXPECT_EQ(effects->Record(14).fileName, "");
  effects->Play(0, false);
  EXPECT_EQ(effects->GetStatus(0), kSoundPlayingOnce);
}

TEST_F(EffectSoundTest, PlaysAtTheRecordVolumeOnceWithin25Ms) {
  ASSERT_TRUE(effects->LoadFromFile(0, "se.ogg", 2, false, 0));
  // The clock stands at 0: a channel never played is playable.
  effects->Play(0, false);
  EXPECT_EQ(effects->GetStatus(0), kSoundPlayingOnce);
  EXPECT_EQ(DeviceVolume(0), 0);
  // SetVolume changes only the record; the device volume follows at the next Play that goes
  // through.
  effects->SetVolume(0, 128);
  // 20 ms after the last Play the request is ignored, so volume and looping stay as they were; at
  // 25 ms it is taken, with 128 becoming -1524.
  rig.Run(20);
  effects->Play(0, true);
  EXPECT_EQ(DeviceVolume(0), 0);
  EXPECT_EQ(effects->GetStatus(0), kSoundPlayingOnce);
  rig.Run(5);
  effects->Play(0, true);
  EXPECT_EQ(DeviceVolume(0), -1524);
  EXPECT_EQ(effects->GetStatus(0), kSoundPlayingLooped);
  effects->Stop(0);
  EXPECT_EQ(effects->GetStatus(0), kSoundStopped);

  // Group 2 at 0 makes the volume of its channels silent: -9000.
  effects->SetGroupVolume(2, 0);
  rig.Run(25);
  effects->Play(0, false);
  EXPECT_EQ(DeviceVolume(0), -9000);
}

TEST_F(EffectSoundTest, AFileThatFailsLeavesTheChannelPlaying) {
  ASSERT_TRUE(effects->LoadFromFile(3, "se.ogg", 2, false, 5));
  effects->Play(3, true);
  for (const char* name : {"broken.ogg", "nosuch.ogg"}) {
    EXPECT_FALSE(effects->LoadFromFile(3, name, 2, true, 0)) << name;
    EXPECT_EQ(effects->Record(3).fileName, "se.ogg");
    EXPECT_EQ(effects->Record(3).tag, 5);
    EXPECT_EQ(effects->GetStatus(3), kSoundPlayingLooped);
  }
}

// Every reservation of a load refused in turn, the first to the last: each
// fails the load as over the budget and leaves the channel, the component's
// waves and the budget as they were; then the load goes through.
TEST_F(EffectSoundTest, ARefusedReservationLeavesEverythingAsItWas) {
  rig.AddFile("claims.ogg", test::WithLastGranule(test::ConstantOgg(0.2f, 88200), 60'000'000));
  for (const char* name : {"long.ogg", "claims.ogg"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(effects->LoadFromFile(3, "se.ogg", 2, true, 5));
    effects->Play(3, true);
    const size_t waves = rig.Device().WaveCount();
    const int64_t inUse = BudgetInUse(TBudgetKind::SoundSamples);
    bool loaded = false;
    int64_t n = 1;
    for (; !loaded && n < 100; ++n) {
      FailNthReservation(n);
      loaded = effects->LoadFromFile(3, name, 2, true, 0);
      FailNthReservation(0);
      if (loaded) break;
      EXPECT_TRUE(effects->LastLoadOverBudget()) << n;
      EXPECT_EQ(effects->Record(3).fileName, "se.ogg") << n;
      EXPECT_EQ(effects->Record(3).tag, 5) << n;
      EXPECT_EQ(effects->GetStatus(3), kSoundPlayingLooped) << n;
      EXPECT_EQ(rig.Device().WaveCount(), waves) << n;
      EXPECT_EQ(BudgetInUse(TBudgetKind::SoundSamples), inUse) << n;
    }
    EXPECT_TRUE(loaded);
    EXPECT_GT(n, 1);
    EXPECT_EQ(effects->Record(3).fileName, name);
    EXPECT_EQ(rig.Device().WaveCount(), waves);
  }
}

// Loads past the sound budget fail as over it and keep what plays; what a
// channel holds goes back to the budget when the channel is cleared. A
// decode in several pieces holds twice its size while they are joined.
TEST_F(EffectSoundTest, LoadsPastTheSoundBudgetFailAndClearingGivesBack) {
  const int64_t limit = BudgetLimit(TBudgetKind::SoundSamples);
  const int64_t inUse = BudgetInUse(TBudgetKind::SoundSamples);
  ASSERT_TRUE(effects->LoadFromFile(0, "long.ogg", 2, false, 0));
  // one is what a loaded six-second sound holds: at least 6 s of 16-bit stereo, 4 bytes a frame at
  // 44100 Hz.
  const int64_t one = BudgetInUse(TBudgetKind::SoundSamples) - inUse;
  EXPECT_GE(one, 44100 * 4 * 6);
  // With one sound loaded, a second would hold 2·one while being joined, 3·one in all, over the
  // 2.5·one limit; a short sound still fits, and a broken file fails without counting as over
  // budget. After Clear(0) the peak is 2·one and the load goes through.
  SetBudgetLimit(TBudgetKind::SoundSamples, inUse + 2 * one + one / 2);
  EXPECT_FALSE(effects->LoadFromFile(1, "long.ogg", 2, false, 0));
  EXPECT_TRUE(effects->LastLoadOverBudget());
  EXPECT_EQ(effects->GetStatus(1), kSoundClosed);
  EXPECT_TRUE(effects->LoadFromFile(1, "se.ogg", 2, false, 0));
  EXPECT_FALSE(effects->LastLoadOverBudget());
  EXPECT_FALSE(effects->LoadFromFile(2, "broken.ogg", 2, false, 0));
  EXPECT_FALSE(effects->LastLoadOverBudget());
  effects->Clear(0);
  EXPECT_TRUE(effects->LoadFromFile(2, "long.ogg", 2, false, 0));
  SetBudgetLimit(TBudgetKind::SoundSamples, limit);
  effects->ClearAll();
  EXPECT_EQ(BudgetInUse(TBudgetKind::SoundSamples), inUse);
}

TEST_F(EffectSoundTest, SameNameKeepsTheSoundButVirtualNamesReload) {
  int opens = 0;
  const std::string ogg = test::ConstantOgg(0.1f, 22050);
  // The $$$voice name is opened again on every load, even when repeated, so the hook counts two
  // opens; an ordinary name loaded again keeps its sound playing.
  SetExistsHook([](const std::string& path) { return path == "$$$voice"; });
  SetOpenHook([&](const std::string&) {
    ++opens;
    return std::make_unique<TMemoryStream>(ogg.data(), ogg.size());
  });
  ASSERT_TRUE(effects->LoadFromFile(1, "$$$voice", 1, false, 0));
  ASSERT_TRUE(effects->LoadFromFile(1, "$$$voice", 1, false, 0));
  EXPECT_EQ(opens, 2);

  ASSERT_TRUE(effects->LoadFromFile(2, "se.ogg", 2, false, 0));
  effects->Play(2, true);
  ASSERT_TRUE(effects->LoadFromFile(2, "se.ogg", 2, false, 0));
  EXPECT_EQ(effects->GetStatus(2), kSoundPlayingLooped);
}

TEST_F(EffectSoundTest, SavingStopsAnAnimationSoundAndLoadingSkipsShortOnes) {
  std::vector<uint8_t> pcm(44100 * 4, 0);
  TMemoryStream data(pcm);
  // A sound loaded from data in memory is saved as an empty record, and saving stops it.
  ASSERT_TRUE(effects->LoadFromData(0, data, "anim.b", 2, false));
  effects->Play(0, false);
  ASSERT_TRUE(effects->LoadFromFile(1, "se.ogg", 2, false, 0));
  effects->Play(1, false);
  ASSERT_TRUE(effects->LoadFromFile(2, "long.ogg", 2, false, 0));
  effects->Play(2, false);
  ASSERT_TRUE(effects->LoadFromFile(3, "other.ogg", 2, false, 0));
  effects->SetVolume(3, 77);
  effects->Play(3, true);

  const std::string saved = Saved();
  // Fifteen records of fixed size, one per channel.
  ASSERT_EQ(saved.size(), 15 * TDSoundChannelRecord::kBytes);
  EXPECT_EQ(effects->GetStatus(0), kSoundClosed);
  std::string empty(TDSoundChannelRecord::kBytes, '\0');
  empty[128] = '\xff'; // volume 255, nothing else
  EXPECT_EQ(saved.substr(0, TDSoundChannelRecord::kBytes), empty);

  effects->ClearAll();
  rig.Run(30);
  TMemoryStream in(saved.data(), saved.size());
  // Loading 30 ms later leaves the half-second se.ogg stopped, the six-second sound playing on
  // once, and channel 3 looping at its saved volume, (77 − 255) · 12 on the device.
  ASSERT_TRUE(effects->LoadFromStream(in));
  EXPECT_EQ(effects->GetStatus(1), kSoundStopped);
  EXPECT_EQ(effects->GetStatus(2), kSoundPlayingOnce);
  EXPECT_EQ(effects->GetStatus(3), kSoundPlayingLooped);
  EXPECT_EQ(effects->GetVolume(3), 77);
  EXPECT_EQ(DeviceVolume(3), (77 - 255) * 12);

  std::string bad = saved;
  // A value of 2 at offset 141 of the fifth record is refused; the whole load fails and leaves
  // channel 3 as it was.
  bad[TDSoundChannelRecord::kBytes * 4 + 141] = 2;
  TMemoryStream badIn(bad.data(), bad.size());
  EXPECT_FALSE(effects->LoadFromStream(badIn));
  EXPECT_EQ(effects->GetStatus(3), kSoundPlayingLooped);
}

TEST_F(EffectSoundTest, DeferredRequestsRunWhenFlushed) {
  // While this is 1, loads and plays are held back and the channels stay closed until
  // FlushDeferred runs them; after the flush channel 0 loops and channel 1 ends stopped.
  SystemConfig.RefreshAfterFastForward = 1;
  EXPECT_TRUE(effects->LoadFromFile(0, "se.ogg", 0, false, 0));
  effects->Play(0, true);
  EXPECT_TRUE(effects->LoadFromFile(1, "se.ogg", 2, false, 0));
  effects->Play(1, true);
  EXPECT_EQ(effects->GetStatus(0), kSoundClosed);
  SystemConfig.RefreshAfterFastForward = 0;
  effects->FlushDeferred();
  EXPECT_EQ(effects->GetStatus(0), kSoundPlayingLooped);
  EXPECT_EQ(effects->GetStatus(1), kSoundStopped);
}

TEST_F(EffectSoundTest, ForcedOffLoadsWithoutSound) {
  // With sound forced off a load reports success and keeps the file name, but the channel never
  // opens; the flag is global, so it is reset before the test ends.
  SystemConfig.ForceDirectSoundMode = 1;
  EXPECT_TRUE(effects->LoadFromFile(0, "se.ogg", 2, false, 0));
  EXPECT_EQ(effects->Record(0).fileName, "se.ogg");
  effects->Play(0, false);
  EXPECT_EQ(effects->GetStatus(0), kSoundClosed);
  SystemConfig.ForceDirectSoundMode = 0;
}

} // namespace
} // namespace vel
