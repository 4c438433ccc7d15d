#include "devices/ksax7.h"
#include "devices/ogg_data.h"
#include "devices/vorbis_file_dll.h"
#include "support/ogg_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace vel {
namespace {

TEST(KSAX7Sdl, PlaysAStreamToItsEndOnTheDummyDevice) {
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

  auto wave = TKSAXWaveData::CreateStreaming(ksax, 2 * kHalf, true, 16, 44100);
  std::atomic<uint32_t> decoded{0};
  wave->SetOnRefill([&](const TKSAXRefillRequest& r) {
    decoded += data.DecodeNextHalf();
    r.wave.WriteData(r.offset, data.GetReadPointer(), r.length);
  });
  TKSAXChannel* channel = ksax.GetChannel(ksax.ChannelCount - 1);
  channel->setWaveData(wave.get());
  channel->PlayLoop();

  for (int i = 0; i < 500 && data.GetStatus() != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(data.GetStatus(), 1);
  EXPECT_EQ(decoded.load(), 22050u * 4);
  EXPECT_TRUE(wave->IsPlaying());
  wave->SetOnRefill(nullptr);
}

} // namespace
} // namespace vel
