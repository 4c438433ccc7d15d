#pragma once
#include "devices/ksax7.h"
#include "devices/ogg_data.h"
#include "devices/ogg_player.h"
#include "devices/sound_records.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TStream;

// What a channel was asked to do while requests were held back.
enum class TDeferredKind : uint8_t { None = 0, Stop = 1, PlayOnce = 2, PlayLooped = 3 };

// The last request of a channel while requests are held back.
struct TDeferredRequest {
  std::string fileName;
  TDeferredKind kind = TDeferredKind::None;
  int32_t group = 0;
  int32_t tag = 0;
  int32_t volume = 255;
  int32_t agcLevel = 0;
};

// While the run to a position holds sound back, channels only record requests.
bool SoundRequestsDeferred();

// The stream channels (music and voices): one Ogg stream per channel, mixed
// by a TOggPlayer into the pulled wave on the device's last channel at the
// moment the device plays it, so a command is heard within one mixing period.
// Channel numbers outside 0 .. count - 1 are ignored. Main thread only, except
// for the mix, which runs on the device's mixing thread.
class TSSound {
public:
  // `bufferBytes` (held to 16384 .. 1 MB, rounded down to whole frames in
  // each half) sizes each stream's ring buffer of sound decoded ahead.
  TSSound(TKSAX7& device, uint32_t bufferBytes, int channelCount = 16);
  // Takes the mix off the device before the mixer and the streams go.
  ~TSSound();
  TSSound(const TSSound&) = delete;
  TSSound& operator=(const TSSound&) = delete;

  int ChannelCount() const { return static_cast<int>(streams_.size()); }
  uint32_t BufferBytes() const { return bufferBytes_; }
  bool ValidChannel(int ch) const { return ch >= 0 && ch < ChannelCount(); }
  const TSSoundChannelRecord& Record(int ch) const { return records_[static_cast<size_t>(ch)]; }

  void Clear(int ch);
  void ClearAll();
  // Opens the file on the channel; without `reload`, a channel already holding
  // it goes on as it is. False when the file is missing or not Ogg Vorbis.
  bool LoadFromFile(int ch, std::string_view name, int32_t group, bool reload, int32_t tag);
  void Play(int ch, bool loop);
  void Stop(int ch);
  // Volume 0 .. 255 reached over `fadeMs`.
  void SetVolume(int ch, int32_t volume, int32_t fadeMs);
  // The current volume 0 .. 255; 255 for a bad channel.
  int32_t GetVolume(int ch) const;
  // kSoundClosed .. kSoundPlayingLooped.
  int GetStatus(int ch) const;
  int GetPlayState(int ch) const;
  double GetElapsed(int ch) const;
  double GetLength(int ch) const;
  float GetLevel(int ch, int channel) const;
  void Seek(int ch, int32_t ms);
  void SetSkipSilence(int ch, int32_t threshold);
  // Groups outside 0 .. 255 are ignored.
  void SetGroup(int ch, int32_t group);
  void SetAGCLevel(int ch, int32_t level);
  // Equaliser curves through 4 or 8 control points given as 0 .. 255 (255 = flat).
  void SetEQ3(int ch, const std::array<int32_t, 4>& gains, int32_t timeMs);
  void SetEQ7(int ch, const std::array<int32_t, 8>& gains, int32_t timeMs);
  void ClearPlayFlags(int ch);
  void SwapChannels(int a, int b);

  void SetGroupVolume(int group, int32_t volume);
  // The volume set for the group; 0 outside the groups.
  int32_t GroupVolume(int group) const {
    return group >= 0 && group < kSoundGroupCount ? groupVolumes_[static_cast<size_t>(group)] : 0;
  }
  void ApplyGroupVolumes();
  void SetMasterVolume(int32_t volume);
  void SetActive(bool active);
  bool Active() const { return active_; }

  // Saves the target of a fade in progress as the channel's volume.
  bool SaveToStream(TStream* stream);
  // False, with the channels as they were, at a short read or a bad record.
  bool LoadFromStream(TStream& stream);
  // Puts saved records (one per channel, as ReadSoundRecords gives them) in
  // place: each open channel reopens at its saved position and fades in.
  void Restore(const std::vector<TSSoundChannelRecord>& saved);
  void FlushDeferred();

private:
  bool OpenNow(int ch, std::string_view name, int32_t group, bool reload, int32_t tag);
  void PlayNow(int ch, bool loop);
  void SetVolumeNow(int ch, int32_t volume, int32_t fadeMs);
  void SetAGCLevelNow(int ch, int32_t level);
  void ApplyGroupLevel(int ch);

  TKSAX7& device_;
  TKSAXChannel* channel_ = nullptr; // the device's last channel
  uint32_t bufferBytes_;
  std::vector<TDeferredRequest> deferred_;
  std::unique_ptr<TKSAXWaveData> wave_;
  std::vector<std::unique_ptr<TOggData>> streams_; // stream ch sits in player slot ch
  std::unique_ptr<TOggPlayer> player_;
  std::vector<TSSoundChannelRecord> records_;
  // The play position a channel was restored to, as saved and as the stream
  // then reported it: a save goes on writing the saved value while the stream
  // still reports the same, so loading and saving again keeps every bit.
  struct TRestoredPosition {
    float saved = 0.0f;
    double reported = -1.0;
  };
  std::vector<TRestoredPosition> restoredPositions_;
  std::array<int32_t, kSoundGroupCount> groupVolumes_;
  bool active_ = false;
};

} // namespace vel
