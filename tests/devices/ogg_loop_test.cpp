/*
 * Tests how loop tags in comment lines become entries of the loop table, then plays tagged streams
 * through a headless sound component and compares the recorded WAV with the reference decode. The
 * playback fixture installs a test clock before each test and removes it after. It advances the
 * clock in 10 ms steps while pumping the device, so the component pulls stream data as it would in
 * play. Sample-exact comparisons show where each loop jump lands and how often it repeats.
 */
#include "devices/ksax7.h"
#include "devices/ogg_data.h"
#include "devices/vorbis_file_dll.h"
#include "platform/clock.h"
#include "support/ogg_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vel {
namespace {

// One parse case: input lines, the rate that turns sample counts into seconds, the slot to check
// and the loop expected there.
struct TLoopTagCase {
  std::vector<std::string> lines;
  uint32_t rate;
  int slot;
  TOggLoop loop;
};

TEST(ParseLoopTags, Fields) {
  // loopsample divides by the rate: 44100 and 441000 at 44100 Hz give 1 and 10 s, and 11025 and
  // 22050 at 22050 Hz give 0.5 and 1 s. Missing fields read as 0, 0 and -1, spaces around commas
  // and text after the fourth number are ignored, a later line for the same slot wins, and a
  // non-numeric slot reads as slot 0.
  const TLoopTagCase cases[] = {
      {{"*looptime, 0, 12.5, 95.0, -1"}, 44100, 0, {12.5f, 95.0f, -1}},
      {{"*LoopSample,1,44100,441000,2"}, 44100, 1, {1.0f, 10.0f, 2}},
      {{"*loopsample,2,11025,22050"}, 22050, 2, {0.5f, 1.0f, -1}},
      {{"*looptime,3"}, 44100, 3, {0, 0, -1}},
      {{"*looptime , 4 , 1 , 2 , 3 // note, more"}, 44100, 4, {1, 2, 3}},
      {{"*looptime,15,1,2,1", "*looptime,15,3,4,5"}, 44100, 15, {3, 4, 5}},
      {{"*looptime,x,1,2,1"}, 44100, 0, {1, 2, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLoopTags(c.lines, c.rate)[c.slot], c.loop) << c.lines[0];

  const TOggLoopTable none{};
  // A slot of 16 or -1, a line without the asterisk, loopsample at rate 0 and an empty line must
  // all leave the table empty.
  for (const auto& lines : std::vector<std::vector<std::string>>{
           {"*looptime,16,1,2,1"}, {"*looptime,-1,1,2,1"}, {"looptime,0,1,2"}, {"*loopsample,0,1,2,3"}, {""}})
    EXPECT_EQ(ParseLoopTags(lines, lines[0].starts_with("*loopsample") ? 0 : 44100), none) << lines[0];
}

// Plays one stream through a headless component's pulled wave, as the
// stream mixer does, and records what the device sends out as a WAV file.
class OggPlaybackTest : public ::testing::Test {
protected:
  // Half the stream buffer in bytes; the stream and the pulled wave each get twice this.
  static constexpr uint32_t kHalf = 8192;
  static void SetUpTestSuite() { ASSERT_TRUE(LoadVorbisFileDLL("DLL\\wuvorbis.dll")); }

  void SetUp() override { SetClockSource(&clock); }
  void TearDown() override { SetClockSource(nullptr); }

  std::vector<int16_t> Play(const std::string& ogg, bool loop, uint32_t ms) {
    {
      // The inner scope ends the component, stream and wave before the recording is read back.
      TKSAX7 ksax(TSoundBackend::Headless, dir.Path() / "out.wav");
      EXPECT_TRUE(ksax.Initialize());
      TOggData data(2 * kHalf);
      EXPECT_TRUE(data.Open(std::make_unique<TMemoryStream>(ogg.data(), ogg.size())));
      data.Play(loop);
      auto wave = TKSAXWaveData::CreatePulled(ksax, 2 * kHalf);
      // Each callback pulls exactly frames * 4 bytes; a null pull is written as silence.
      wave->SetSource([&](int16_t* out, uint32_t frames) {
        const uint8_t* pcm = data.Pull(frames * 4);
        if (pcm) std::memcpy(out, pcm, frames * 4);
        else std::memset(out, 0, frames * 4);
      });
      TKSAXChannel* channel = ksax.GetChannel(ksax.ChannelCount - 1);
      channel->setWaveData(wave.get());
      channel->PlayLoop();
      // The clock advances before each pump, so ms / 10 pumps cover the requested play time.
      for (uint32_t t = 0; t < ms; t += 10) {
        clock.Advance(10);
        ksax.Device()->Pump();
      }
      // Clears the callback, which captures data by reference, before the locals are destroyed.
      wave->SetSource(nullptr);
    }
    return test::ReadWavSamples(dir.Path() / "out.wav");
  }

  // Mono reference frames [from, to) as the stream plays them (both sides, * 254 / 256).
  static std::vector<int16_t> Expected(const std::vector<int16_t>& mono, size_t from, size_t to) {
    std::vector<int16_t> out;
    for (size_t f = from; f < to; ++f) {
      const auto s = static_cast<int16_t>(mono[f] * 254 / 256);
      out.push_back(s);
      out.push_back(s);
    }
    return out;
  }
  static std::vector<int16_t> Frames(const std::vector<int16_t>& wav, size_t from, size_t to) {
    // The WAV is interleaved stereo, two samples per frame.
    return std::vector<int16_t>(wav.begin() + 2 * from, wav.begin() + 2 * to);
  }

  TTestClock clock;
  test::TTempDir dir;
};

TEST_F(OggPlaybackTest, LoopSampleJumpsExactlyTwiceThenPlaysOn) {
  test::TOggSpec spec;
  spec.channels = 1;
  spec.frames = 485100; // 11 seconds
  spec.comments = {"COMMENT=*loopsample,1,44100,441000,2"};
  const std::string ogg = test::MakeOgg(spec);
  const auto mono = test::DecodeOggReference(ogg);
  ASSERT_EQ(mono.size(), 485100u);

  // The loop plays 1278900 frames, about 29 s, so 29.6 s also records the silence after the end.
  const auto wav = Play(ogg, false, 29600);
  // Each jump goes from 441000 (10 s) back to 44100 (1 s), so one repeated section is 396900
  // frames.
  const size_t section = 441000 - 44100;
  // The first pass to 10 s, two repeated sections of 396900, then the 44100 frames after 10 s.
  const size_t end = 441000 + 2 * section + 44100; // 1278900 frames
  ASSERT_GE(wav.size() / 2, end + 1000);
  EXPECT_EQ(Frames(wav, 0, 441000), Expected(mono, 0, 441000));
  EXPECT_EQ(Frames(wav, 441000, 441000 + section), Expected(mono, 44100, 441000));
  EXPECT_EQ(Frames(wav, 441000 + section, 441000 + 2 * section), Expected(mono, 44100, 441000));
  EXPECT_EQ(Frames(wav, 441000 + 2 * section, end), Expected(mono, 441000, 485100));
  // After its two jumps the stream runs out without looping, so silence follows.
  EXPECT_EQ(Frames(wav, end, end + 1000), std::vector<int16_t>(2000, 0));
}

TEST_F(OggPlaybackTest, LoopTimeWithoutCountLoopsForEver) {
  test::TOggSpec spec;
  spec.channels = 1;
  spec.frames = 66150; // 1.5 seconds
  // Count -1 loops from 0.5 s back to 1.0 s without limit.
  spec.comments = {"COMMENT=*looptime,0,0.5,1.0,-1"};
  const std::string ogg = test::MakeOgg(spec);
  const auto mono = test::DecodeOggReference(ogg);
  const auto wav = Play(ogg, false, 4000);
  EXPECT_EQ(Frames(wav, 0, 44100), Expected(mono, 0, 44100));
  // After the first second, each lap repeats frames 22050 to 44100; six laps end exactly at 4 s.
  for (size_t lap = 0; lap < 6; ++lap) {
    const size_t at = 44100 + lap * 22050;
    EXPECT_EQ(Frames(wav, at, at + 22050), Expected(mono, 22050, 44100)) << lap;
  }
}

} // namespace
} // namespace vel
