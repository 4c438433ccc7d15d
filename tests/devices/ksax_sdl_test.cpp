/*
 * Plays a generated Ogg stream through a pulled wave on SDL's dummy audio driver until the decoder
 * reports its end, then checks how many bytes the source callback pulled. The callback copies
 * decoded PCM in slices and fills with silence once the decoder returns nothing.
 */
#include "devices/ksax7.h"
#include "devices/ogg_data.h"
#include "devices/vorbis_file_dll.h"
#include "support/ogg_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vel {
namespace {

TEST(KSAX7Sdl, PlaysAStreamToItsEndOnTheDummyDevice) {
  // The dummy driver needs no sound hardware; it is set before Initialize so the device opens on
  // it.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(LoadVorbisFileDLL("DLL\\wuvorbis.dll"));
  TKSAX7 ksax(TSoundBackend::Sdl);
  ASSERT_TRUE(ksax.Initialize());

  constexpr uint32_t kHalf = 16384;
  test::TOggSpec spec;
  spec.frames = 22050;
  const std::string ogg = test::MakeOgg(spec);
  TOggData data(2 * kHalf);
  ASSERT_TRUE(data.Open(std::make_unique<TMemoryStream>(ogg.data(), ogg.size())));
  data.Play(false);

  auto wave = TKSAXWaveData::CreatePulled(ksax, 2 * kHalf);
  std::atomic<uint32_t> pulled{0};
  wave->SetSource([&](int16_t* out, uint32_t frames) {
    for (uint32_t done = 0; done < frames;) {
      // Each frame is 4 bytes, two 16-bit samples as out + 2 * done shows, so a slice of at most
      // 1024 frames asks Pull for up to 4096 bytes.
      const uint32_t n = std::min(frames - done, 1024u);
      const uint8_t* pcm = data.Pull(n * 4);
      if (pcm) pulled += n * 4;
      if (pcm) std::memcpy(out + 2 * done, pcm, n * 4);
      else std::memset(out + 2 * done, 0, n * 4);
      done += n;
    }
  });
  TKSAXChannel* channel = ksax.GetChannel(ksax.ChannelCount - 1);
  channel->setWaveData(wave.get());
  channel->PlayLoop();

  for (int i = 0; i < 500 && data.GetStatus() != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(data.GetStatus(), 1);
  // The stream ends inside a pull; the mixer lets go of the source only once
  // that pull has been counted.
  wave->SetSource(nullptr);
  EXPECT_GE(pulled.load(), 22050u * 4);
  // The upper bound allows one more 1024-frame slice, 4096 bytes, past the 22050 frames of the
  // stream.
  EXPECT_LT(pulled.load(), 22050u * 4 + 4096);
  EXPECT_TRUE(wave->IsPlaying());
}

} // namespace
} // namespace vel
