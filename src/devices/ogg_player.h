#pragma once
#include "devices/ogg_data.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace vel {

// Sums the 16-bit stereo frames of `sources` in 32 bits, scales each sum by
// masterVolume / 255 (truncating) and stores it clamped to -32767 .. 32767:
// `bytes` div 4 frames into `dest`.
void MixFrames(uint8_t* dest, std::span<const uint8_t* const> sources, uint32_t bytes, int32_t masterVolume);

// Mixes the streams in its slots into 44.1 kHz 16-bit stereo as the device
// plays it, a small period at a time, on the device's mixing thread. The slots
// are changed on the main thread only, under `mutex_`, which the mix holds
// throughout; the main thread's own reads of a slot need no lock. The streams
// are not owned.
class TOggPlayer {
public:
  // Frames pulled from each stream at a time, at most.
  static constexpr uint32_t kPeriodFrames = 1024;

  explicit TOggPlayer(int slotCount);
  TOggPlayer(const TOggPlayer&) = delete;
  TOggPlayer& operator=(const TOggPlayer&) = delete;

  int SlotCount() const { return static_cast<int>(slots_.size()); }
  // Puts `data` (nullptr: none) into the slot, taking it out of any other slot first.
  void SetSlot(int slot, TOggData* data);
  void SwapSlots(int a, int b);
  TOggData* Slot(int slot) const;

  // 0 .. 255; scales the sum of every mixed frame.
  void SetMasterVolume(int32_t volume) { masterVolume_ = volume; }
  // Mixes the next `bytes` (whole frames) of every slot that plays into `dest`.
  void Mix(uint8_t* dest, uint32_t bytes);

  // Per-slot forwarding; an empty slot does nothing or answers the neutral value.
  void Play(int slot, bool loop);
  void Stop(int slot);
  void ClearPlayFlags(int slot);
  void Seek(int slot, double seconds);
  void FadeTo(int slot, double seconds, double volume);
  double GetVolume(int slot) const;
  double GetTime(int slot) const;
  int GetStatus(int slot) const;
  int GetPlayState(int slot) const;
  double GetElapsed(int slot) const;
  float GetLevel(int slot, int channel) const;
  void SkipSilence(int slot, int threshold);
  float GetBandGain(int slot, int band) const;
  void SetBandGain(int slot, int band, float gain);
  void SetEQCurve3(int slot, float p0, float p1, float p2, float p3, float seconds);
  void SetEQCurve7(int slot, const std::array<float, 8>& points, float seconds);
  void SetGroupLevel(int slot, double level);
  // Every slot's master level.
  void SetMasterLevel(double level);

private:
  std::mutex mutex_;
  std::vector<TOggData*> slots_;          // written under mutex_ (main thread); the mix reads under it
  std::vector<const uint8_t*> sources_;   // guarded by mutex_
  std::atomic<int32_t> masterVolume_{255};
};

} // namespace vel
