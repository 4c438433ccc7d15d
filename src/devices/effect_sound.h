#pragma once
#include "devices/ksax7.h"
#include "devices/sound_records.h"
#include "devices/stream_sound.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vel {

class TStream;

// An effect decoded whole into a static wave of the device; nothing when
// there is no stream or it does not decode, and then `overBudget` says
// whether the sound budget refused it.
std::unique_ptr<TKSAXWaveData> LoadOggToWaveData(TKSAX7& device, TStream* stream, bool& overBudget);

// The effect channels: each a static wave on its own device channel (every
// device channel but the last, which belongs to the streams). Channel numbers
// outside 0 .. count - 1 are ignored. Main thread only.
class TDSound {
public:
  static constexpr uint32_t kLongBytes = 882000; // 5 seconds
  static constexpr uint64_t kRepeatGuardMs = 25;

  explicit TDSound(TKSAX7& device);
  ~TDSound();
  TDSound(const TDSound&) = delete;
  TDSound& operator=(const TDSound&) = delete;

  int ChannelCount() const { return static_cast<int>(records_.size()); }
  bool ValidChannel(int ch) const { return ch >= 0 && ch < ChannelCount(); }
  const TDSoundChannelRecord& Record(int ch) const { return records_[static_cast<size_t>(ch)]; }
  // The device volume a play sets, in hundredths of a decibel.
  static int32_t Attenuation(int32_t volume, int32_t groupVolume);

  void Clear(int ch);
  void ClearAll();
  // Decodes the file onto the channel; without `reload` a channel already
  // holding it keeps it (never for a "$$$" name). False, with the channel as
  // it was, when the file is missing or does not decode.
  bool LoadFromFile(int ch, std::string_view name, int32_t group, bool reload, int32_t tag);
  // Whether the last LoadFromFile failed because the sound budget refused it.
  bool LastLoadOverBudget() const { return lastLoadOverBudget_; }
  // 44.1 kHz 16-bit stereo PCM as the channel's sound; false, with the
  // channel as it was, when there is none or the sound budget refuses it.
  bool LoadFromData(int ch, TStream& pcm, std::string_view name, int32_t group, bool reload);
  // Plays from the start unless the channel started less than 25 ms ago.
  void Play(int ch, bool loop);
  void Stop(int ch);
  void SetVolume(int ch, int32_t volume);
  int32_t GetVolume(int ch) const;
  int GetStatus(int ch) const;
  static bool IsLong(const TKSAXGenWave& wave) { return wave.TotalBytes() > kLongBytes; }
  void SwapChannels(int a, int b);

  void SetGroupVolume(int group, int32_t volume);
  // The volume set for the group; 0 outside the groups.
  int32_t GroupVolume(int group) const {
    return group >= 0 && group < kSoundGroupCount ? groupVolumes_[static_cast<size_t>(group)] : 0;
  }
  void SetGroupLevel(int ch, int32_t volume);
  void SetAllGroupLevels(int32_t volume);
  void ApplyGroupVolumes();
  // Stops every effect when going inactive.
  void SetActive(bool active);

  bool SaveToStream(TStream* stream);
  // False, with the channels as they were, at a short read or a bad record.
  bool LoadFromStream(TStream& stream);
  // Puts saved records (one per channel, as ReadSoundRecords gives them) in place.
  void Restore(const std::vector<TDSoundChannelRecord>& saved);
  void FlushDeferred();

private:
  bool LoadNow(int ch, std::string_view name, int32_t group, bool reload, int32_t tag);
  void PlayNow(int ch, bool loop);
  void Attach(int ch, std::unique_ptr<TKSAXWaveData> wave);
  TKSAXChannel* DeviceChannel(int ch) const;

  TKSAX7& device_;
  std::vector<TDeferredRequest> deferred_;
  std::vector<std::optional<uint64_t>> lastStart_; // nothing: never started since loading
  std::vector<int32_t> cachedGroupVolume_;
  std::vector<TDSoundChannelRecord> records_;
  std::vector<std::unique_ptr<TKSAXWaveData>> waves_;
  std::array<int32_t, kSoundGroupCount> groupVolumes_;
  bool lastLoadOverBudget_ = false;
};

} // namespace vel
