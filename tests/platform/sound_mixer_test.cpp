/*
 * Exercises the software mixer behind sound buffers. Buffers come from the mixer, are filled with
 * little-endian PCM by Write and started with Play, and are rendered only when Mix is asked for a
 * number of stereo 16-bit frames. The fixture turns the mixer on in SetUp, because a stopped mixer
 * outputs silence. The tests cover one-shot and looping play, clamped summing, 8-bit and
 * lower-rate formats, volume and pan, wrapped writes, duplicates, position notifications, and a
 * headless device that writes a WAV file as the engine clock advances.
 */
#include "platform/clock.h"
#include "platform/sound_device.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace vel {
namespace {

// Each sample is stored low byte first, then high byte, which is the order 16-bit PCM uses; -1
// becomes FF FF.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    bytes.push_back(static_cast<uint8_t>(s));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return bytes;
}

class SoundMixerTest : public ::testing::Test {
protected:
  void SetUp() override { mixer.SetRunning(true); }
  std::vector<int16_t> Mix(uint32_t frames) {
    // Each frame holds two samples, left then right, hence frames * 2.
    std::vector<int16_t> out(frames * 2);
    mixer.Mix(out.data(), frames);
    return out;
  }
  std::unique_ptr<TSoundBuffer> Buffer(const TPcmFormat& format, const std::vector<uint8_t>& bytes) {
    auto buffer = mixer.CreateBuffer(format, static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(buffer->Write(0, bytes.data(), static_cast<uint32_t>(bytes.size())));
    return buffer;
  }
  TSoundMixer mixer;
};

TEST_F(SoundMixerTest, PlaysOnceThenStopsAndRewinds) {
  // Six samples make three frames, so the fourth mixed frame is silence, and the play position is
  // back at 0 afterwards.
  auto buffer = Buffer({}, Pcm16({1, -1, 2, -2, 3, -3}));
  buffer->Play(false);
  EXPECT_EQ(Mix(4), (std::vector<int16_t>{1, -1, 2, -2, 3, -3, 0, 0}));
  EXPECT_EQ(buffer->Status(), 0u);
  uint32_t play = 9, write = 9;
  buffer->GetPosition(play, write);
  EXPECT_EQ(play, 0u);
}

TEST_F(SoundMixerTest, LoopsAndSumsWithClamping) {
  auto a = Buffer({}, Pcm16({30000, -30000, 5, 6}));
  auto b = Buffer({}, Pcm16({30000, -30000}));
  a->Play(true);
  b->Play(true);
  EXPECT_EQ(a->Status(), kSoundStatusPlaying | kSoundStatusLooping);
  // In the first frame, 30000 + 30000 clamps to 32767 and -60000 to -32768. In the second, a's 5
  // and 6 plus b, looped back to its start, give 30005 and -29994. In the third, a has looped too.
  EXPECT_EQ(Mix(3), (std::vector<int16_t>{32767, -32768, 30005, -29994, 32767, -32768}));
}

TEST_F(SoundMixerTest, FormatsVolumeAndPan) {
  TPcmFormat mono8{1, 44100, 8};
  auto eight = Buffer(mono8, {0x80 + 1, 0x80 - 2});
  eight->Play(false);
  // 8-bit samples are unsigned around 0x80 and scale by 256, so +1 becomes 256 and -2 becomes
  // -512; the mono value goes to both channels.
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{256, 256, -512, -512}));

  TPcmFormat half{2, 22050, 16};
  auto slow = Buffer(half, Pcm16({7, 8, 9, 10}));
  slow->Play(false);
  // At half the output rate each source frame plays twice, and the buffer runs out after four
  // output frames.
  EXPECT_EQ(Mix(5), (std::vector<int16_t>{7, 8, 7, 8, 9, 10, 9, 10, 0, 0}));

  auto loud = Buffer({}, Pcm16({10000, 10000}));
  // Volume is in hundredths of a decibel: -600 scales by 10^(-6/20), about 0.501, so 10000 gives
  // about 5012 on the right, while full right pan silences the left.
  loud->SetVolume(-600); // about half
  loud->SetPan(kSoundPanRight);
  loud->Play(true);
  const auto out = Mix(1);
  EXPECT_EQ(out[0], 0);
  EXPECT_NEAR(out[1], 5012, 2);
  loud->SetVolume(kSoundVolumeSilent);
  loud->SetPan(0);
  EXPECT_EQ(Mix(1), (std::vector<int16_t>{0, 0}));
}

TEST_F(SoundMixerTest, WritesWrapAndDuplicatesShareData) {
  auto buffer = mixer.CreateBuffer({}, 8);
  const auto bytes = Pcm16({1, 2, 3, 4});
  // A write that starts at the buffer's size, or is longer than the buffer, fails.
  EXPECT_FALSE(buffer->Write(8, bytes.data(), 1));
  EXPECT_FALSE(buffer->Write(0, bytes.data(), 9));
  // Eight bytes written from offset 4 of an 8-byte buffer wrap: samples 1 and 2 land at bytes 4 to
  // 7 and samples 3 and 4 at bytes 0 to 3, so playback from 0 gives 3, 4, 1, 2.
  ASSERT_TRUE(buffer->Write(4, bytes.data(), 8));
  auto copy = buffer->Duplicate();
  copy->Play(false);
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{3, 4, 1, 2}));
  // The duplicate shares the written data but not play state, so the original stays stopped.
  EXPECT_EQ(buffer->Status(), 0u);
}

// The 16-byte buffer holds four frames, and each Mix call plays one, moving the cursor 4 bytes. A
// firing is appended to notified at 0, after 8 is passed, and at the end.
TEST_F(SoundMixerTest, NotifiesWhenThePlayCursorPassesAPositionAndAtTheEnd) {
  auto buffer = mixer.CreateBuffer({}, 16);
  TSoundEvent event;
  buffer->SetNotification({0, 8}, &event);
  buffer->Play(false);
  std::vector<TSoundEvent*> notified;
  std::vector<int16_t> out(2);
  mixer.Mix(out.data(), 1, &notified); // passes 0
  EXPECT_EQ(notified.size(), 1u);
  EXPECT_TRUE(event.Wait(0));
  mixer.Mix(out.data(), 1, &notified); // 4 -> 8: not yet past 8
  EXPECT_FALSE(event.Wait(0));
  mixer.Mix(out.data(), 1, &notified);
  EXPECT_TRUE(event.Wait(0));
  mixer.Mix(out.data(), 1, &notified); // plays to its end
  EXPECT_TRUE(event.Wait(0));
  EXPECT_EQ(notified.size(), 3u);
}

TEST_F(SoundMixerTest, StoppedOutputIsSilentAndHoldsTheBuffers) {
  auto buffer = Buffer({}, Pcm16({5, 5, 6, 6}));
  buffer->Play(true);
  mixer.SetRunning(false);
  // Stopping the mixer outputs silence without advancing the buffers, so the first frame still
  // plays after the restart.
  EXPECT_EQ(Mix(1), (std::vector<int16_t>{0, 0}));
  mixer.SetRunning(true);
  EXPECT_EQ(Mix(1), (std::vector<int16_t>{5, 5}));
}

TEST(HeadlessSoundDevice, PumpsByTheEngineClockIntoAWavFile) {
  TTestClock clock(1000);
  SetClockSource(&clock);
  test::TTempDir dir;
  const auto wav = dir.Path() / "out.wav";
  {
    auto device = TSoundDevice::Open(TSoundBackend::Headless, wav);
    ASSERT_NE(device, nullptr);
    device->PlayPrimary();
    auto buffer = device->CreateBuffer({}, 4);
    const auto bytes = Pcm16({100, -100});
    buffer->Write(0, bytes.data(), 4);
    buffer->Play(true);
    clock.Advance(10);
    device->Pump();
    clock.Advance(10);
    device->Pump();
  }
  SetClockSource(nullptr);
  std::ifstream in(wav, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  // Twenty milliseconds at 44100 Hz is 882 frames of 4 bytes each, after a 44-byte header; the
  // data size is read at offset 40 and the rate at offset 24.
  ASSERT_EQ(file.size(), 44u + 882 * 4);
  EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
  EXPECT_EQ(file[40] | file[41] << 8, 882 * 4);
  EXPECT_EQ(file[24] | file[25] << 8 | file[26] << 16, 44100);
  // The last frame starts 3528 - 4 bytes into the data and holds the looped 100, -100; only the
  // low bytes are compared.
  EXPECT_EQ(file[44 + 3528 - 4], 100);
  EXPECT_EQ(file[44 + 3528 - 2], static_cast<uint8_t>(-100));
  // Opening fails when the target folder does not exist.
  EXPECT_EQ(TSoundDevice::Open(TSoundBackend::Headless, dir.Path() / "missing" / "x.wav"), nullptr);
}

} // namespace
} // namespace vel
