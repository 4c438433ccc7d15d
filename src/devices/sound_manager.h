#pragma once
#include "devices/effect_sound.h"
#include "devices/ksax7.h"
#include "devices/stream_sound.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vel {

class TStream;

// The saved state of every channel, read whole before any channel changes.
struct TSoundState {
  std::vector<TDSoundChannelRecord> effects;
  std::vector<TSSoundChannelRecord> streams;
};

// The engine's sound manager: the effect channels and the stream channels of
// one device, their group volumes, held-back requests and save data. Main
// thread only. Destroyed before the device: effects first, then the streams,
// whose refill thread stops before their mixer goes.
class TSound {
public:
  // `streamLength`: the StreamLength setting (held to the streams' range).
  TSound(TKSAX7& device, int32_t streamLength);
  ~TSound();
  TSound(const TSound&) = delete;
  TSound& operator=(const TSound&) = delete;

  TDSound& Effects() { return *effects_; }
  TSSound& Streams() { return *streams_; }
  const TDSound& Effects() const { return *effects_; }
  const TSSound& Streams() const { return *streams_; }

  void SetActive(bool active);
  void ClearAll();
  // Heard from ApplyGroupVolumes or the next play.
  void SetGroupVolume(int group, int32_t volume);
  void ApplyGroupVolumes();
  // The group's volume, as both mixers hold it.
  int32_t GroupVolume(int group) const { return streams_->GroupVolume(group); }
  void FlushDeferred();
  bool SaveToStream(TStream* stream);
  // False, with every channel as it was, at a short read or a bad record.
  bool LoadFromStream(TStream& stream);
  // The saved state (effects, then streams) without changing any channel;
  // nothing at a short read or a bad record.
  std::optional<TSoundState> ReadState(TStream& stream) const;
  void Restore(const TSoundState& state);

private:
  std::unique_ptr<TDSound> effects_;
  std::unique_ptr<TSSound> streams_;
};

} // namespace vel
