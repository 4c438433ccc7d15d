#include "devices/ksax7.h"
#include "platform/clock.h"
#include "platform/sjis.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vel {
namespace {

using TRefill = std::pair<uint32_t, uint32_t>; // offset, length

// A headless component on a test clock, recording the refill requests of one
// streaming wave together with the play cursor at the time of each.
class KSAXStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetClockSource(&clock);
    ksax.ChannelCount = 4;
    ASSERT_TRUE(ksax.Initialize());
  }
  void TearDown() override {
    wave.reset();
    SetClockSource(nullptr);
  }
  void MakeWave(uint32_t bytes) {
    wave = TKSAXWaveData::CreateStreaming(ksax, bytes, true, 16, 44100);
    channel = ksax.GetChannel(3);
    channel->setWaveData(wave.get());
    wave->SetOnRefill([this](const TKSAXRefillRequest& r) {
      uint32_t play = 0, write = 0;
      r.wave.GetPosition(play, write);
      std::lock_guard lock(mutex);
      EXPECT_EQ(r.channel, channel);
      refills.emplace_back(r.offset, r.length);
      cursors.push_back(play);
    });
  }
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 5) {
      clock.Advance(5);
      ksax.Device()->Pump();
    }
  }
  std::vector<TRefill> Refills() {
    std::lock_guard lock(mutex);
    return refills;
  }

  TTestClock clock{0};
  TKSAX7 ksax{TSoundBackend::Headless};
  std::unique_ptr<TKSAXWaveData> wave;
  TKSAXChannel* channel = nullptr;
  std::mutex mutex;
  std::vector<TRefill> refills; // guarded by mutex
  std::vector<uint32_t> cursors; // guarded by mutex
};

TEST_F(KSAXStreamTest, EvenBufferRefillsTheHalfJustPlayedInTurn) {
  const uint32_t n = 4096; // 1024 frames a half
  MakeWave(2 * n);
  channel->PlayLoop();
  Run(200); // 8820 frames: four and a bit halves
  const auto got = Refills();
  ASSERT_GE(got.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], (i % 2 == 0 ? TRefill{0, n} : TRefill{n, n})) << i;
    EXPECT_EQ(cursors[i] > n, i % 2 == 0) << "cursor " << cursors[i];
  }
}

TEST_F(KSAXStreamTest, OddBufferGivesTheSecondHalfTheExtraByte) {
  const uint32_t n = 4096;
  MakeWave(2 * n + 1);
  channel->PlayLoop();
  Run(100);
  const auto got = Refills();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], (TRefill{0, n}));
  EXPECT_EQ(got[1], (TRefill{n, n + 1}));
}

TEST_F(KSAXStreamTest, StoppedBufferFollowsTheCursorsWithoutRefills) {
  const uint32_t n = 4096;
  MakeWave(2 * n);
  channel->PlayLoopFrom(n + 400);
  channel->Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the thread looks every 5 ms
  EXPECT_TRUE(Refills().empty());
  // The thread has moved to phase 0 on the stopped cursors, so playing from
  // the first half asks for the second half at once.
  channel->PlayLoopFrom(400);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Refills(), (std::vector<TRefill>{{n, n}}));
}

TEST_F(KSAXStreamTest, ReceiverRemovedDuringPlaybackIsNeverCalledAgain) {
  MakeWave(8192);
  channel->PlayLoop();
  Run(60);
  wave->SetOnRefill(nullptr);
  const size_t before = Refills().size();
  Run(100);
  EXPECT_EQ(Refills().size(), before);
}

// A refill that throws on the wave's thread stops that wave and no other
// refill is asked for; the program goes on and the component hands the
// fault to the main thread once.
TEST_F(KSAXStreamTest, ARefillThatThrowsStopsItsWaveAndWaitsForTheMainThread) {
  MakeWave(8192);
  std::atomic<int> calls{0};
  wave->SetOnRefill([&](const TKSAXRefillRequest&) {
    ++calls;
    throw std::runtime_error("refill failed");
  });
  channel->PlayLoop();
  Run(200);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(wave->IsPlaying());
  const std::exception_ptr fault = ksax.TakeFault();
  ASSERT_TRUE(fault);
  try {
    std::rethrow_exception(fault);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "refill failed");
  }
  EXPECT_FALSE(ksax.TakeFault());
}

// A source that throws while the device mixes stops its wave; the mix goes
// on for the others, and the fault waits for the main thread.
TEST_F(KSAXStreamTest, ASourceThatThrowsWhileMixedStopsItsWave) {
  auto pulled = TKSAXWaveData::CreatePulled(ksax, 8192);
  TKSAXChannel* other = ksax.GetChannel(2);
  other->setWaveData(pulled.get());
  pulled->SetSource([](int16_t*, uint32_t) { throw std::runtime_error("no more sound"); });
  MakeWave(8192);
  channel->PlayLoop();
  other->PlayLoop();
  Run(100);
  EXPECT_EQ(other->GetStatus(), 0u);
  EXPECT_NE(channel->GetStatus(), 0u);
  EXPECT_FALSE(Refills().empty());
  EXPECT_TRUE(ksax.TakeFault());
  EXPECT_FALSE(ksax.TakeFault());
  other->setWaveData(nullptr);
}

TEST(KSAX7, ChannelRangeIsChecked) {
  test::TTempDir dir;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  {
    TKSAX7 ksax(TSoundBackend::Headless);
    ksax.ChannelCount = 16;
    ASSERT_TRUE(ksax.Initialize());
    ksax.SetDebugOption(kaoDebugMessage | kaoExceptOnError);
    EXPECT_NE(ksax.GetChannel(15), nullptr);
    EXPECT_NE(ksax.GetChannel(0), nullptr);
    try {
      ksax.GetChannel(16);
      ADD_FAILURE() << "no exception";
    } catch (const EKSAX& e) {
      EXPECT_EQ(e.what(), Sjis("チャンネル番号16は無効です、0～15の範囲で指定してください"));
    }
    ksax.SetDebugOption(0);
    EXPECT_EQ(ksax.GetChannel(-1), nullptr);
  }
  const std::string log = dir.Read("ksax.debug"); // one line; its number counts this run's lines
  EXPECT_EQ(log.substr(0, 6), "debug#");
  EXPECT_EQ(log.substr(11), " ... " + Sjis("チャンネル番号16は無効です、0～15の範囲で指定してください") + "\r\n");
  std::filesystem::current_path(cwd);
  SetKSAXDebugOption(kaoHaltOnError);
}

TEST(KSAX7DeathTest, HaltsOnAnInvalidChannelByDefault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TKSAX7 ksax(TSoundBackend::Headless);
        ksax.Initialize();
        ksax.GetChannel(8);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(KSAX7, OneStaticWaveSoundsOnTwoChannelsAtOnce) {
  TTestClock clock;
  SetClockSource(&clock);
  test::TTempDir dir;
  {
    TKSAX7 ksax(TSoundBackend::Headless, dir.Path() / "mix.wav");
    ASSERT_TRUE(ksax.Initialize());
    std::vector<uint8_t> pcm(44100 * 4);
    for (size_t i = 0; i < pcm.size(); i += 2) pcm[i] = 100; // every sample 100
    auto wave = TKSAXWaveData::Create(ksax, std::move(pcm), TBudgetTicket(TBudgetKind::SoundSamples), true, 16, 44100);
    TKSAXChannel* a = ksax.GetChannel(0);
    TKSAXChannel* b = ksax.GetChannel(1);
    a->setWaveData(wave.get());
    b->setWaveData(wave.get());
    a->PlayFrom(0);
    clock.Advance(100);
    ksax.Device()->Pump();
    b->PlayFrom(0);
    EXPECT_EQ(a->GetStatus(), kSoundStatusPlaying);
    EXPECT_EQ(b->GetStatus(), kSoundStatusPlaying);
    clock.Advance(100);
    ksax.Device()->Pump();
    a->Stop();
    EXPECT_EQ(a->GetStatus(), 0u);
    EXPECT_EQ(b->GetStatus(), kSoundStatusPlaying);
    wave.reset(); // the channels let go of it
    EXPECT_EQ(b->GetStatus(), 0u);
    EXPECT_EQ(b->WaveData(), nullptr);
  }
  SetClockSource(nullptr);
  const std::string wav = dir.Read("mix.wav");
  ASSERT_EQ(wav.size(), 44u + 8820 * 4);
  EXPECT_EQ(static_cast<uint8_t>(wav[44 + 4 * 100]), 100);
  EXPECT_EQ(static_cast<uint8_t>(wav[44 + 4 * 4500]), 200);
}

// A wave whose buffer cannot be made is not left in its component's list,
// which the component would release when it ends; its bytes go back to the budget.
TEST(KSAX7, AWaveThatFailsToBeMadeIsNeverListed) {
  TKSAX7 ksax(TSoundBackend::Headless);
  ASSERT_TRUE(ksax.Initialize());
  ksax.SetDebugOption(kaoExceptOnError);
  const int64_t inUse = BudgetInUse(TBudgetKind::SoundSamples);
  TBudgetTicket samples(TBudgetKind::SoundSamples);
  ASSERT_TRUE(samples.Reset(64));
  // 12-bit samples: no buffer of that layout can be made.
  EXPECT_THROW(TKSAXWaveData::Create(ksax, std::vector<uint8_t>(64), std::move(samples), true, 12, 44100), EKSAX);
  EXPECT_EQ(ksax.WaveCount(), 0u);
  EXPECT_EQ(BudgetInUse(TBudgetKind::SoundSamples), inUse);
  auto wave = TKSAXWaveData::Create(ksax, std::vector<uint8_t>(64), TBudgetTicket(TBudgetKind::SoundSamples), true,
                                    16, 44100);
  EXPECT_TRUE(wave->HasBuffer());
  EXPECT_EQ(ksax.WaveCount(), 1u);
  wave.reset();
  EXPECT_EQ(ksax.WaveCount(), 0u);
}

TEST(KSAX7, WavesAndChannelsDoNothingBeforeInitialize) {
  TKSAX7 ksax(TSoundBackend::Headless);
  const int64_t inUse = BudgetInUse(TBudgetKind::SoundSamples);
  TBudgetTicket samples(TBudgetKind::SoundSamples);
  ASSERT_TRUE(samples.Reset(64));
  auto silent = TKSAXWaveData::Create(ksax, std::vector<uint8_t>(64), std::move(samples), true, 16, 44100);
  EXPECT_FALSE(silent->HasBuffer());
  EXPECT_EQ(BudgetInUse(TBudgetKind::SoundSamples), inUse);
  auto wave = TKSAXWaveData::CreateStreaming(ksax, 8192, true, 16, 44100);
  EXPECT_FALSE(wave->HasBuffer());
  const uint8_t byte = 1;
  EXPECT_FALSE(wave->WriteData(0, &byte, 1));
  uint32_t play = 1, write = 1;
  wave->GetPosition(play, write);
  EXPECT_EQ(play + write, 0u);
  EXPECT_FALSE(wave->IsPlaying());
}

TEST(KSAX7, ComponentOutlivedByItsWavesReleasesThemFirst) {
  auto ksax = std::make_unique<TKSAX7>(TSoundBackend::Headless);
  ASSERT_TRUE(ksax->Initialize());
  auto wave = TKSAXWaveData::CreateStreaming(*ksax, 8192, true, 16, 44100);
  ksax->GetChannel(0)->setWaveData(wave.get());
  ksax->GetChannel(0)->PlayLoop();
  ksax.reset();
  EXPECT_FALSE(wave->HasBuffer());
  EXPECT_FALSE(wave->IsPlaying());
}

} // namespace
} // namespace vel
