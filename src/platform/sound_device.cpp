/*
 * Chooses the backend a device opens with, and accepts only the mixer's fixed output format.
 */
#include "platform/sound_device.h"

namespace vel {

std::unique_ptr<TSoundDevice> TSoundDevice::Open(TSoundBackend backend, const std::filesystem::path& wavPath) {
  if (backend == TSoundBackend::Headless) return OpenHeadlessSoundDevice(wavPath);
  return OpenSdlSoundDevice();
}

// Nothing is changed either way; only 44100 Hz, 16 bits and 2 channels return true.
bool TSoundDevice::SetPrimaryFormat(uint32_t rate, uint16_t bits, uint16_t channels) const {
  return rate == kMixRate && bits == 16 && channels == 2;
}

} // namespace vel
