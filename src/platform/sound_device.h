#pragma once
#include "platform/sound_mixer.h"

#include <filesystem>
#include <memory>

namespace vel {

enum class TSoundBackend {
  Sdl,      // one SDL2 audio device; SDL's silent "dummy" device when no other opens
  Headless, // mixed on the caller's thread as the engine clock advances
};

// The machine's sound output: a mixer of sound buffers feeding one stream of
// 44100 Hz, 16-bit stereo frames.
class TSoundDevice {
public:
  // The device, or nullptr when no output can be opened. Headless, the mixed
  // sound is written to `wavPath` when one is given (nullptr when that file
  // cannot be created).
  static std::unique_ptr<TSoundDevice> Open(TSoundBackend backend, const std::filesystem::path& wavPath = {});
  virtual ~TSoundDevice() = default;
  TSoundDevice(const TSoundDevice&) = delete;
  TSoundDevice& operator=(const TSoundDevice&) = delete;

  TSoundMixer& Mixer() { return mixer_; }
  std::unique_ptr<TSoundBuffer> CreateBuffer(const TPcmFormat& format, uint32_t bytes) {
    return mixer_.CreateBuffer(format, bytes);
  }
  std::unique_ptr<TSoundBuffer> CreateBuffer(const TPcmFormat& format, std::vector<uint8_t>& data) {
    return mixer_.CreateBuffer(format, data);
  }

  // The output format can only be the mixer's own; false for any other.
  bool SetPrimaryFormat(uint32_t rate, uint16_t bits, uint16_t channels) const;
  // The output plays (buffers move) or stands.
  void PlayPrimary() { mixer_.SetRunning(true); }
  void StopPrimary() { mixer_.SetRunning(false); }
  bool PrimaryPlaying() const { return mixer_.Running(); }

  // Headless: mixes the frames due by the engine clock since the last pump (the
  // first pump counts from the opening), waiting at each notification until its
  // thread has handled it. Nothing for a real device, which mixes on its own.
  virtual void Pump() {}

protected:
  TSoundDevice() = default;
  TSoundMixer mixer_;
};

std::unique_ptr<TSoundDevice> OpenHeadlessSoundDevice(const std::filesystem::path& wavPath);
std::unique_ptr<TSoundDevice> OpenSdlSoundDevice();

} // namespace vel
