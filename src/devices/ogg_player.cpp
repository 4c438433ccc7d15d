/*
 * Mixes the streams held in a fixed set of slots into one 16-bit stereo output. Mix runs on the
 * device thread and holds the lock while it pulls the same period from every slot's stream and
 * sums them with MixFrames. Slot changes take the same lock, so a stream is not swapped out in the
 * middle of a period. The remaining methods forward to the stream in a slot and answer a neutral
 * value for an empty one.
 */
#include "devices/ogg_player.h"

#include "devices/pcm16.h"

#include <algorithm>
#include <utility>

namespace vel {

void MixFrames(uint8_t* dest, std::span<const uint8_t* const> sources, uint32_t bytes, int32_t masterVolume) {
  // Rounds down to whole frames and counts the samples of both channels.
  const uint32_t samples = bytes / 4 * 2;
  for (uint32_t i = 0; i < samples; ++i) {
    int32_t sum = 0;
    for (const uint8_t* source : sources) sum += ReadPcm16(source + i * 2);
    // Truncates toward zero; e.g. a sum of 40000 at volume 128 gives 20078, and with no sources
    // the output is silence.
    sum = sum * masterVolume / 255;
    WritePcm16(dest + i * 2, std::clamp(sum, -32767, 32767));
  }
}

TOggPlayer::TOggPlayer(int slotCount) : slots_(static_cast<size_t>(std::max(slotCount, 0)), nullptr) {
  // Mix never holds more pointers than there are slots, so its push_back calls do not reallocate.
  sources_.reserve(slots_.size());
}

void TOggPlayer::SetSlot(int slot, TOggData* data) {
  if (slot < 0 || slot >= SlotCount()) return;
  std::lock_guard lock(mutex_);
  // Keeps a stream in at most one slot, so Mix never pulls it twice in one period.
  if (data) std::replace(slots_.begin(), slots_.end(), data, static_cast<TOggData*>(nullptr));
  slots_[static_cast<size_t>(slot)] = data;
}

void TOggPlayer::SwapSlots(int a, int b) {
  if (a < 0 || a >= SlotCount() || b < 0 || b >= SlotCount()) return;
  std::lock_guard lock(mutex_);
  std::swap(slots_[static_cast<size_t>(a)], slots_[static_cast<size_t>(b)]);
}

TOggData* TOggPlayer::Slot(int slot) const {
  return slot >= 0 && slot < SlotCount() ? slots_[static_cast<size_t>(slot)] : nullptr;
}

void TOggPlayer::Mix(uint8_t* dest, uint32_t bytes) {
  std::lock_guard lock(mutex_);
  bytes -= bytes % 4;
  for (uint32_t done = 0; done < bytes;) {
    // Every stream gets the same period so the pulled buffers line up; e.g. 10000 bytes mix as
    // 4096, 4096 and 1808.
    const uint32_t period = std::min(bytes - done, kPeriodFrames * 4);
    sources_.clear();
    for (TOggData* data : slots_)
      if (const uint8_t* pulled = data ? data->Pull(period) : nullptr) sources_.push_back(pulled);
    MixFrames(dest + done, sources_, period, masterVolume_);
    done += period;
  }
}

void TOggPlayer::Play(int slot, bool loop) {
  if (TOggData* data = Slot(slot)) data->Play(loop);
}

void TOggPlayer::Stop(int slot) {
  if (TOggData* data = Slot(slot)) data->Stop();
}

void TOggPlayer::ClearPlayFlags(int slot) {
  if (TOggData* data = Slot(slot)) data->ClearPlayFlags();
}

void TOggPlayer::Seek(int slot, double seconds) {
  if (TOggData* data = Slot(slot)) data->SeekTime(seconds);
}

void TOggPlayer::FadeTo(int slot, double seconds, double volume) {
  if (TOggData* data = Slot(slot)) data->FadeTo(seconds, volume);
}

double TOggPlayer::GetVolume(int slot) const {
  TOggData* data = Slot(slot);
  return data ? data->GetVolume() : 1.0;
}

double TOggPlayer::GetTime(int slot) const {
  TOggData* data = Slot(slot);
  return data ? data->GetTime() : 0.0;
}

int TOggPlayer::GetStatus(int slot) const {
  TOggData* data = Slot(slot);
  return data ? data->GetStatus() : 0;
}

int TOggPlayer::GetPlayState(int slot) const {
  TOggData* data = Slot(slot);
  return data ? data->GetPlayState() : 0;
}

double TOggPlayer::GetElapsed(int slot) const {
  TOggData* data = Slot(slot);
  return data ? data->GetElapsed() : 0.0;
}

float TOggPlayer::GetLevel(int slot, int channel) const {
  TOggData* data = Slot(slot);
  return data ? data->GetLevel(channel) : 0.0f;
}

void TOggPlayer::SkipSilence(int slot, int threshold) {
  if (TOggData* data = Slot(slot)) data->SkipSilence(threshold);
}

float TOggPlayer::GetBandGain(int slot, int band) const {
  TOggData* data = Slot(slot);
  return data ? data->GetBandGain(band) : 1.0f;
}

void TOggPlayer::SetBandGain(int slot, int band, float gain) {
  if (TOggData* data = Slot(slot)) data->SetBandGain(band, gain, 0.0f);
}

void TOggPlayer::SetEQCurve3(int slot, float p0, float p1, float p2, float p3, float seconds) {
  if (TOggData* data = Slot(slot)) data->SetEQCurve3(p0, p1, p2, p3, seconds);
}

void TOggPlayer::SetEQCurve7(int slot, const std::array<float, 8>& points, float seconds) {
  if (TOggData* data = Slot(slot)) data->SetEQCurve7(points, seconds);
}

void TOggPlayer::SetGroupLevel(int slot, double level) {
  if (TOggData* data = Slot(slot)) data->SetGroupLevel(level);
}

void TOggPlayer::SetMasterLevel(double level) {
  // Reads the slots without the lock, which holds because only the main thread changes them.
  for (TOggData* data : slots_)
    if (data) data->SetMasterLevel(level);
}

} // namespace vel
