#pragma once
#include "devices/ksax_debug.h"
#include "devices/ksax_wave.h"
#include "platform/sound_device.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace vel {

// One playback channel of the sound component: plays a duplicate of a static
// wave or a streaming wave's own buffer.
class TKSAXChannel {
public:
  explicit TKSAXChannel(TKSAX7& owner) : owner_(owner) {}
  ~TKSAXChannel();
  TKSAXChannel(const TKSAXChannel&) = delete;
  TKSAXChannel& operator=(const TKSAXChannel&) = delete;

  // Stops the old wave and takes `wave` (nullptr: none). A static wave gets a
  // duplicate of its own; a streaming wave plays through its buffer and learns
  // this channel as the one it refills. The kept volume and pan apply.
  void setWaveData(TKSAXGenWave* wave);
  TKSAXGenWave* WaveData() const { return wave_; }
  uint32_t Rate() const { return rate_; }

  void Stop();
  void PlayLoop() { PlayLoopFrom(0); }
  void PlayFrom(uint32_t position);
  void PlayLoopFrom(uint32_t position);
  // Hundredths of a decibel (-10000 .. 0) and pan (-10000 .. 10000); kept and set.
  void SetVolume(int32_t volume);
  void SetPan(int32_t pan);
  int32_t Volume() const { return volume_; }
  int32_t Pan() const { return pan_; }
  // kSoundStatusPlaying / kSoundStatusLooping bits; 0 without a buffer.
  uint32_t GetStatus() const;

private:
  friend class TKSAX7;
  void Detach();

  TKSAX7& owner_;
  TKSAXGenWave* wave_ = nullptr;
  std::unique_ptr<TSoundBuffer> duplicate_; // a static wave's copy
  TSoundBuffer* buffer_ = nullptr;          // duplicate_ or the streaming wave's buffer
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  uint32_t rate_ = 0;
};

// The sound component: the device, its output kept playing at 44100 Hz 16-bit
// stereo, and a fixed array of playback channels. Main thread only, except for
// the refill threads of streaming waves.
class TKSAX7 {
public:
  explicit TKSAX7(TSoundBackend backend = TSoundBackend::Sdl, std::filesystem::path wavPath = {});
  // Releases every wave still alive (stopping its thread) before the device.
  ~TKSAX7();
  TKSAX7(const TKSAX7&) = delete;
  TKSAX7& operator=(const TKSAX7&) = delete;

  TKSAXDebugOption DebugOption() const { return debugOption_; }
  void SetDebugOption(TKSAXDebugOption option);
  uint32_t ChannelCount = 8;

  // Creates the channels and opens the device; false when no device opens.
  bool Initialize();
  bool Initialized() const { return device_ != nullptr; }
  // Stops the output, sets its format (failure logged) and plays it again.
  void SetPrimaryFormat(uint32_t rate, uint16_t bits, bool stereo);
  // Channel 0 .. ChannelCount - 1; otherwise the range message and nullptr.
  TKSAXChannel* GetChannel(int index);

  // The waves made on this component that are still alive.
  size_t WaveCount() const { return waves_.size(); }
  // The opened device (nullptr before Initialize); headless runs pump it.
  TSoundDevice* Device() { return device_.get(); }

  // The first exception raised while a wave's thread refilled it or while the
  // device mixed a wave's source since the last call; that wave stopped. The
  // main thread reports it as it reports its own faults. nullptr: none.
  std::exception_ptr TakeFault();

private:
  friend class TKSAXGenWave;
  friend class TKSAXNotifyThread;
  void AddWave(TKSAXGenWave* wave);
  void ForgetWave(TKSAXGenWave* wave);
  // Keeps `fault` unless one is waiting; any thread.
  void ReportFault(std::exception_ptr fault);

  TSoundBackend backend_;
  std::filesystem::path wavPath_;
  TKSAXDebugOption debugOption_ = kaoHaltOnError;
  std::unique_ptr<TSoundDevice> device_;
  std::vector<std::unique_ptr<TKSAXChannel>> channels_;
  std::vector<TKSAXGenWave*> waves_; // live waves made on this component
  std::mutex faultMutex_;
  std::exception_ptr fault_; // guarded by faultMutex_
};

} // namespace vel
