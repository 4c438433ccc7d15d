/*
 * Drives the mixer from an SDL2 audio device. Open starts the audio subsystem, opens the default
 * output with Callback attached and unpauses it, falling back to SDL's dummy driver. SDL then
 * calls Callback on its own thread to fill each stream with mixed frames. The destructor closes
 * the device before it shuts the driver and subsystem down.
 */
#include "platform/sound_device.h"

#include <SDL.h>

#include <cstdio>

namespace vel {

namespace {

class TSdlSoundDevice final : public TSoundDevice {
public:
  // Opens the default output, else SDL's silent "dummy" output (saying so once
  // on standard error); false when neither opens.
  bool Open() {
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem_) device_ = OpenOutput();
    if (device_ != 0) return Start();
    // Saved before the dummy attempt, because that attempt's failures would overwrite SDL's
    // message.
    const std::string reason = SDL_GetError();
    if (SDL_AudioInit("dummy") != 0) return false;
    driverInitialised_ = true;
    device_ = OpenOutput();
    if (device_ == 0) return false;
    std::fprintf(stderr, "vel: no usable audio device (%s); sound is silent\n", reason.c_str());
    return Start();
  }

  ~TSdlSoundDevice() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (driverInitialised_) SDL_AudioQuit();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

private:
  SDL_AudioDeviceID OpenOutput() {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kMixRate);
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &TSdlSoundDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts as needed, so the callback always receives 16-bit
    // stereo at kMixRate.
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }

  bool Start() {
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  static void Callback(void* self, Uint8* stream, int length) {
    auto* device = static_cast<TSdlSoundDevice*>(self);
    // The length is in bytes; 4096 bytes make 1024 frames at 4 bytes per frame.
    device->mixer_.Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / kMixFrameBytes);
  }

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  bool driverInitialised_ = false;
};

} // namespace

std::unique_ptr<TSoundDevice> OpenSdlSoundDevice() {
  auto device = std::make_unique<TSdlSoundDevice>();
  if (!device->Open()) return nullptr;
  return device;
}

} // namespace vel
