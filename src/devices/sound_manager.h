#pragma once
#include "devices/effect_sound.h"
#include "devices/ksax7.h"
#include "devices/stream_sound.h"

#include <cstdint>
#include <memory>

namespace vel {

class TStream;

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
  void FlushDeferred();
  bool SaveToStream(TStream* stream);
  bool LoadFromStream(TStream& stream);

private:
  std::unique_ptr<TDSound> effects_;
  std::unique_ptr<TSSound> streams_;
};

} // namespace vel
