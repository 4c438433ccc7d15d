/*
 * Runs the SDL sound backend on SDL's dummy audio driver and checks that a buffer played once
 * stops within a real-time limit. The second test asks for a driver that does not exist and
 * expects Open to fall back and print a warning on stderr.
 */
#include "platform/sound_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vel {
namespace {

// True once `buffer` has stopped, waiting up to five seconds of real time.
bool PlaysToItsEnd(TSoundBuffer& buffer) {
  // Polls every 10 ms, at most 500 times.
  for (int i = 0; i < 500 && buffer.Status() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return buffer.Status() == 0;
}

void PlayTenthOfASecond(TSoundDevice& device) {
  // 4410 frames of 4 bytes each are a tenth of a second at 44100 Hz.
  auto buffer = device.CreateBuffer({}, 4410 * 4);
  ASSERT_NE(buffer, nullptr);
  buffer->Play(false);
  EXPECT_TRUE(PlaysToItsEnd(*buffer));
}

TEST(SdlSoundDevice, DummyDriverMixesInRealTime) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = TSoundDevice::Open(TSoundBackend::Sdl);
  ASSERT_NE(device, nullptr);
  device->PlayPrimary();
  PlayTenthOfASecond(*device);
}

TEST(SdlSoundDevice, FallsBackToTheDummyDriverWhenNoOtherOpens) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  auto device = TSoundDevice::Open(TSoundBackend::Sdl);
  const std::string said = testing::internal::GetCapturedStderr();
  // The variable is restored before any assertion can return, so later tests get the dummy driver.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_NE(device, nullptr);
  EXPECT_NE(said.find("sound is silent"), std::string::npos) << said;
  device->PlayPrimary();
  PlayTenthOfASecond(*device);
}

} // namespace
} // namespace vel
