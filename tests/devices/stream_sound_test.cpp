/*
 * Tests the multi-channel stream sound object on a sound rig that serves files from memory and
 * records the device output: buffer sizing, loading and reloading files, failures, saving and
 * loading channel records, requests held during fast-forward, command latency and continuity
 * across a pause. The fixture registers a four-second Ogg, a one-second Ogg and a non-Ogg file,
 * then creates the sound object. Teardown destroys it and resets the fast-forward setting that one
 * test changes. Saved records are read at fixed byte offsets, so the tests depend on the record
 * layout.
 */
#include "devices/stream_sound.h"
#include "support/sound_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace vel {
namespace {

class StreamSoundTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::TOggSpec spec;
    spec.frames = 44100 * 4;
    rig.AddFile("bgm.ogg", test::MakeOgg(spec));
    spec.frames = 44100;
    rig.AddFile("voice.ogg", test::MakeOgg(spec));
    rig.AddFile("broken.ogg", "not a sound");
    sound = std::make_unique<TSSound>(rig.Device(), 32768);
  }
  void TearDown() override {
    sound.reset();
    SystemConfig.RefreshAfterFastForward = 0;
  }
  std::string Saved() {
    TMemoryStream stream;
    EXPECT_TRUE(sound->SaveToStream(&stream));
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
  }
  bool Load(const std::string& bytes) {
    TMemoryStream stream(bytes.data(), bytes.size());
    return sound->LoadFromStream(stream);
  }

  test::TSoundRig rig;
  std::unique_ptr<TSSound> sound;
};

TEST_F(StreamSoundTest, BufferHoldsWholeFramesInEachHalf) {
  struct Case {
    uint32_t asked, got;
  };
  // Sizes round down to a multiple of 8, two halves of whole 4-byte frames, between 16384 and 1
  // MiB: 20004 gives 20000 and 131073 gives 131072.
  for (const Case& c : {Case{100, 16384}, Case{20004, 20000}, Case{131073, 131072}, Case{0xFFFFFFF0u, 1u << 20}}) {
    TSSound streams(rig.Device(), c.asked);
    EXPECT_EQ(streams.BufferBytes(), c.got) << c.asked;
  }
}

TEST_F(StreamSoundTest, LoadingTheFilePlayingAgainGoesOnUnlessReloaded) {
  // After the name come the group, a flag that forces a reload, and a tag; tag 7 is checked below.
  ASSERT_TRUE(sound->LoadFromFile(0, "bgm.ogg", 0, false, 7));
  sound->Play(0, true);
  rig.Run(500);
  const double before = sound->GetElapsed(0);
  ASSERT_GT(before, 0.2);
  // The same file loaded again without the flag keeps playing from where it was, and the tag stays
  // 7 though 0 is passed.
  EXPECT_TRUE(sound->LoadFromFile(0, "bgm.ogg", 0, false, 0));
  EXPECT_EQ(sound->GetStatus(0), kSoundPlayingLooped);
  EXPECT_GE(sound->GetElapsed(0), before);
  EXPECT_EQ(sound->Record(0).tag, 7);

  // With the flag set, the file is reopened and the channel stops.
  EXPECT_TRUE(sound->LoadFromFile(0, "bgm.ogg", 0, true, 0));
  EXPECT_EQ(sound->GetStatus(0), kSoundStopped);
}

TEST_F(StreamSoundTest, MissingAndBrokenFilesLeaveNothingClaimed) {
  // A missing file still records its name but stays closed; a file that fails to decode clears the
  // name.
  EXPECT_FALSE(sound->LoadFromFile(1, "nosuch.ogg", 0, false, 0));
  EXPECT_EQ(sound->Record(1).fileName, "nosuch.ogg");
  EXPECT_EQ(sound->GetStatus(1), kSoundClosed);
  EXPECT_FALSE(sound->LoadFromFile(1, "broken.ogg", 0, false, 0));
  EXPECT_EQ(sound->Record(1).fileName, "");
  // Out-of-range channels are ignored and answer the neutral values.
  EXPECT_FALSE(sound->LoadFromFile(16, "bgm.ogg", 0, false, 0));
  EXPECT_EQ(sound->GetVolume(-1), 255);
  EXPECT_EQ(sound->GetStatus(16), 0);
}

TEST_F(StreamSoundTest, SavedLoopRestartsAtItsPositionWithAFadeIn) {
  ASSERT_TRUE(sound->LoadFromFile(2, "bgm.ogg", 0, false, 0));
  sound->SetVolume(2, 200, 0);
  sound->SetGroup(2, 0);
  sound->Play(2, true);
  rig.Run(1500);
  const double position = sound->GetElapsed(2);
  const std::string saved = Saved();
  // Sixteen fixed-size records, one per channel.
  ASSERT_EQ(saved.size(), 16 * TSSoundChannelRecord::kBytes);

  sound->ClearAll();
  ASSERT_TRUE(Load(saved));
  EXPECT_EQ(sound->GetStatus(2), kSoundPlayingLooped);
  // After the load the channel resumes looped at volume 0 and fades back up.
  EXPECT_EQ(sound->GetVolume(2), 0);
  EXPECT_NEAR(sound->GetElapsed(2), position, 0.2);
  rig.Run(1000);
  // Mid-fade after one second, and at the saved 200 by 2.2 seconds.
  EXPECT_GT(sound->GetVolume(2), 60);
  EXPECT_LT(sound->GetVolume(2), 140);
  rig.Run(1200);
  EXPECT_EQ(sound->GetVolume(2), 200);
  EXPECT_EQ(sound->Record(2).volume, 200);
}

TEST_F(StreamSoundTest, ASaveDuringAFadeKeepsWhereTheFadeGoes) {
  const auto savedVolume = [](const std::string& saved, int ch) {
    int32_t v;
    // The int32 at byte 128 of a channel's record holds its volume.
    std::memcpy(&v, saved.data() + ch * TSSoundChannelRecord::kBytes + 128, 4);
    return v;
  };
  ASSERT_TRUE(sound->LoadFromFile(2, "bgm.ogg", 0, false, 0));
  sound->SetVolume(2, 200, 0);
  sound->Play(2, true);
  rig.Run(500);
  const std::string first = Saved();

  // Saved again 300 ms into the fade-in that the load begins.
  ASSERT_TRUE(Load(first));
  rig.Run(300);
  ASSERT_LT(sound->GetVolume(2), 100);
  const std::string duringFadeIn = Saved();
  // The record keeps the fade's target of 200, not the lower volume being heard.
  EXPECT_EQ(savedVolume(duringFadeIn, 2), 200);
  ASSERT_TRUE(Load(duringFadeIn));
  rig.Run(2200);
  EXPECT_EQ(sound->GetVolume(2), 200);

  // A script's own fade, saved half-way.
  sound->SetVolume(2, 40, 2000);
  rig.Run(1000);
  ASSERT_GT(sound->GetVolume(2), 100);
  // The same holds for a script's fade from 200 toward 40: the saved value is 40.
  EXPECT_EQ(savedVolume(Saved(), 2), 40);
}

TEST_F(StreamSoundTest, RecordLayoutKeepsBothPositions) {
  ASSERT_TRUE(sound->LoadFromFile(0, "bgm.ogg", 0, false, 0));
  sound->Seek(0, 1250);
  sound->SetGroup(0, 3);
  sound->SetAGCLevel(0, 99);
  sound->Play(0, false);
  const std::string saved = Saved();
  const auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, saved.data() + at, 4);
    return v;
  };
  const auto f32 = [&](size_t at) {
    float v;
    std::memcpy(&v, saved.data() + at, 4);
    return v;
  };
  // Byte 0 holds the name length with the name after it; volume at 128, the position in ms at 140,
  // the status byte at 144, 256 floats from 145 to 1169, the group at 1169, the level setting at
  // 1177, the position in seconds at 1181 and 128 zero bytes from 1185.
  EXPECT_EQ(saved[0], 7);
  EXPECT_EQ(saved.substr(1, 7), "bgm.ogg");
  EXPECT_EQ(i32(128), 255);
  EXPECT_EQ(i32(140), 1250);
  EXPECT_EQ(saved[144], kSoundPlayingOnce);
  EXPECT_EQ(f32(145), 1.0f);
  EXPECT_EQ(f32(145 + 255 * 4), 1.0f);
  EXPECT_EQ(i32(1169), 3);
  EXPECT_EQ(i32(1177), 99);
  EXPECT_NEAR(f32(1181), 1.25, 0.2); // less what the ring buffer holds
  EXPECT_EQ(saved.substr(1185, 128), std::string(128, '\0'));
}

TEST_F(StreamSoundTest, BadRecordsFailTheLoadAndKeepWhatPlays) {
  ASSERT_TRUE(sound->LoadFromFile(0, "bgm.ogg", 0, false, 0));
  sound->Play(0, true);
  const std::string good = Saved();
  const auto setI32 = [](std::string& s, size_t at, int32_t v) { std::memcpy(s.data() + at, &v, 4); };
  const auto setF32 = [](std::string& s, size_t at, float v) { std::memcpy(s.data() + at, &v, 4); };
  const size_t rec = 5 * TSSoundChannelRecord::kBytes;
  // Channel 5's record gets a name length of 128, a group of 256 or -1, status 4, a NaN float, an
  // infinite or negative position, or the save loses its last byte.
  const std::function<void(std::string&)> corruptions[] = {
      [&](std::string& s) { s[rec] = static_cast<char>(128); },
      [&](std::string& s) { setI32(s, rec + 1169, 256); },
      [&](std::string& s) { setI32(s, rec + 1169, -1); },
      [&](std::string& s) { s[rec + 144] = 4; },
      [&](std::string& s) { setF32(s, rec + 145 + 40, std::numeric_limits<float>::quiet_NaN()); },
      [&](std::string& s) { setF32(s, rec + 1181, std::numeric_limits<float>::infinity()); },
      [&](std::string& s) { setF32(s, rec + 1181, -1.0f); },
      [&](std::string& s) { s.resize(s.size() - 1); },
  };
  for (size_t i = 0; i < std::size(corruptions); ++i) {
    std::string bad = good;
    corruptions[i](bad);
    // Each bad save must fail the load and leave channel 0 playing looped.
    EXPECT_FALSE(Load(bad)) << i;
    EXPECT_EQ(sound->GetStatus(0), kSoundPlayingLooped) << i;
  }
}

TEST_F(StreamSoundTest, DeferredRequestsPlayMusicButOnlyLoadVoices) {
  // With this setting on, requests are held and both channels stay closed.
  SystemConfig.RefreshAfterFastForward = 1;
  EXPECT_TRUE(sound->LoadFromFile(0, "bgm.ogg", 0, false, 0));
  sound->Play(0, true);
  sound->SetVolume(0, 128, 0);
  EXPECT_TRUE(sound->LoadFromFile(1, "voice.ogg", 1, false, 0));
  sound->Play(1, false);
  EXPECT_EQ(sound->GetStatus(0), kSoundClosed);
  EXPECT_EQ(sound->GetStatus(1), kSoundClosed);

  SystemConfig.RefreshAfterFastForward = 0;
  // Flushing after the setting is cleared replays the held requests: the looped music plays at its
  // volume, while the voice is loaded with its group but not played.
  sound->FlushDeferred();
  EXPECT_EQ(sound->GetStatus(0), kSoundPlayingLooped);
  EXPECT_EQ(sound->GetVolume(0), 128);
  EXPECT_EQ(sound->GetStatus(1), kSoundStopped);
  EXPECT_EQ(sound->Record(1).group, 1);
}

TEST_F(StreamSoundTest, MixedStreamsReachTheDeviceAndStopWhenInactive) {
  ASSERT_TRUE(sound->LoadFromFile(0, "voice.ogg", 0, false, 0));
  sound->Play(0, false);
  rig.Run(300);
  // Made inactive at 300 ms; the recording must hold sound between 0.1 and 0.25 s and pure silence
  // between 0.45 and 0.55 s.
  sound->SetActive(false);
  rig.Run(300);
  sound.reset();
  rig.CloseDevice();
  const auto samples = test::ReadWavSamples(rig.WavPath());
  ASSERT_GE(samples.size(), 2u * 44100 * 55 / 100);
  const auto peak = [&](size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(int{samples[i]}));
    return p;
  };
  EXPECT_GT(peak(2 * 44100 / 10, 2 * 44100 / 4), 1000);
  EXPECT_EQ(peak(2 * 44100 * 45 / 100, 2 * 44100 * 55 / 100), 0);
}

// What the channel does is heard within 30 ms of the command, whatever the
// stream buffer's size: a start, a volume change and a stop.
TEST(StreamSoundLatency, StartsVolumeChangesAndStopsAreHeardAtOnce) {
  // The same timings must hold for each buffer size, from 16 KiB to 1 MiB.
  for (const uint32_t bufferBytes : {16384u, 131072u, 1u << 20}) {
    test::TSoundRig rig;
    rig.AddFile("voice.ogg", test::ConstantOgg(0.5f, 44100 * 2));
    auto sound = std::make_unique<TSSound>(rig.Device(), bufferBytes);
    rig.Run(200);
    ASSERT_TRUE(sound->LoadFromFile(3, "voice.ogg", 1, false, 0));
    sound->Play(3, false);
    rig.Run(200);
    sound->SetVolume(3, 64, 0);
    rig.Run(200);
    sound->Stop(3);
    rig.Run(200);
    sound.reset();
    rig.CloseDevice();
    const auto samples = test::ReadWavSamples(rig.WavPath());
    ASSERT_GE(samples.size(), 2u * 44100 * 8 / 10) << bufferBytes;
    // Milliseconds to a stereo sample index: 200 ms is 8820 frames, 17640 samples.
    const auto at = [](uint32_t ms) { return static_cast<size_t>(ms) * 441 / 10 * 2; };
    const auto mean = [&](uint32_t fromMs, uint32_t toMs) {
      int64_t sum = 0;
      for (size_t i = at(fromMs); i < at(toMs); ++i) sum += std::abs(int{samples[i]});
      return sum / static_cast<int64_t>(at(toMs) - at(fromMs));
    };
    size_t first = 0;
    while (first < samples.size() && std::abs(int{samples[first]}) < 1000) ++first;
    EXPECT_GE(first, at(200) - at(10)) << bufferBytes;
    EXPECT_LE(first, at(230)) << bufferBytes;
    // Each window starts 30 ms after a command: full level before the volume change at 400 ms,
    // about a quarter of it at volume 64, and zero after Stop at 600 ms.
    EXPECT_GT(mean(230, 400), 12000) << bufferBytes;
    EXPECT_LT(mean(430, 600), 4500) << bufferBytes;
    EXPECT_GT(mean(430, 600), 3000) << bufferBytes;
    EXPECT_EQ(mean(630, 800), 0) << bufferBytes;
  }
}

// The position a save records is the one heard, and a load resumes there:
// right after it the channel reports that position, and it runs on from it.
TEST_F(StreamSoundTest, PositionIsTheOneHeardBeforeSavingAndAfterLoading) {
  // One 60 Hz frame of tolerance.
  constexpr double kFrame = 1.0 / 60;
  ASSERT_TRUE(sound->LoadFromFile(2, "bgm.ogg", 0, false, 0));
  sound->Play(2, true);
  rig.Run(1500);
  EXPECT_NEAR(sound->GetElapsed(2), 1.5, kFrame);
  const std::string saved = Saved();
  float position;
  // Channel 2's saved position is the float at byte 1181 of its record.
  std::memcpy(&position, saved.data() + 2 * TSSoundChannelRecord::kBytes + 1181, 4);
  EXPECT_NEAR(position, 1.5, kFrame);

  sound->ClearAll();
  // 300 ms pass between clear and load, so the resumed position must come from the record.
  rig.Run(300);
  ASSERT_TRUE(Load(saved));
  EXPECT_NEAR(sound->GetElapsed(2), position, kFrame);
  rig.Run(500);
  EXPECT_NEAR(sound->GetElapsed(2), position + 0.5, kFrame);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// The frames the streams play at volume 1.0 with the levels at 255: each
// sample of the file scaled by 254/256.
std::vector<int16_t> PlayedFrames(const std::string& ogg) {
  std::vector<int16_t> samples = test::DecodeOggReference(ogg);
  for (int16_t& s : samples) s = static_cast<int16_t>(s * 254 / 256);
  return samples;
}

// Where `run` (whole frames) first appears in `in`, in frames; npos when nowhere.
size_t FrameOf(const std::vector<int16_t>& in, const int16_t* run, size_t frames) {
  // Slides one frame at a time while the run still fits and compares frames * 2 interleaved
  // samples; the earliest match wins.
  for (size_t at = 0; (at + frames) * 2 <= in.size(); ++at)
    if (std::equal(run, run + frames * 2, in.begin() + static_cast<ptrdiff_t>(at * 2))) return at;
  return std::string::npos;
}

// Paused (the window minimised) and resumed, the music goes on from the frame
// after the last one heard: nothing is heard twice, nothing is skipped.
TEST(StreamSoundPause, ResumingGoesOnFromTheFrameAfterTheLastOneHeard) {
  test::TSoundRig rig;
  test::TOggSpec spec;
  spec.frames = 44100 * 3;
  const std::string ogg = test::MakeOgg(spec);
  rig.AddFile("bgm.ogg", ogg);
  auto sound = std::make_unique<TSSound>(rig.Device(), 32768);
  ASSERT_TRUE(sound->LoadFromFile(0, "bgm.ogg", 0, false, 0));
  sound->Play(0, false);
  rig.Run(1003);
  // Inactive for 500 ms, then active again for 500 ms.
  sound->SetActive(false);
  rig.Run(500);
  sound->SetActive(true);
  rig.Run(500);
  sound.reset();
  rig.CloseDevice();

  const std::vector<int16_t> out = test::ReadWavSamples(rig.WavPath());
  const std::vector<int16_t> played = PlayedFrames(ogg);
  const size_t frames = out.size() / 2;
  // Silence from `frame` for 64 frames: the pause, not a zero crossing.
  const auto silent = [&](size_t frame) {
    return frame + 64 <= frames && std::all_of(&out[2 * frame], &out[2 * (frame + 64)], [](int16_t s) { return s == 0; });
  };
  // Starts half a second in, past any silence at the beginning, and looks for 64 silent frames in
  // a row.
  size_t pause = 44100 / 2;
  while (pause < frames && !silent(pause)) ++pause;
  // The first frame after the pause with either side nonzero.
  size_t resume = pause;
  while (resume < frames && (out[2 * resume] == 0 && out[2 * resume + 1] == 0)) ++resume;
  ASSERT_LT(resume + 256, frames);
  // The gap must exceed 0.4 s of the 0.5 s pause.
  ASSERT_GT(resume - pause, 44100u * 4 / 10);
  constexpr size_t kRun = 64;
  const size_t last = FrameOf(played, &out[2 * (pause - kRun)], kRun);
  const size_t next = FrameOf(played, &out[2 * resume], kRun);
  ASSERT_NE(last, std::string::npos);
  // The 64 frames before the pause and the first 64 after it must sit back to back in the played
  // file, so no frame was repeated or dropped.
  EXPECT_EQ(next, last + kRun);
}

} // namespace
} // namespace vel
