#pragma once
#include "objects/object_data.h"

#include <string>

namespace vel {

// What a sound object reports of one channel of its channel set.
struct TSoundChannelStatus {
  std::string fileName;
  int32_t state = 0;
  int32_t volume = 0;
  int32_t type = 0;
};

// One channel set of the sound manager (stream or effect channels), shared by
// every sound object and not owned by them.
class TSoundChannels {
public:
  virtual ~TSoundChannels() = default;
  virtual int ChannelCount() const = 0;
  virtual TSoundChannelStatus ChannelStatus(int channel) const = 0;
};

// The sound kinds report the channel named by the integer after the first comma
// of their name ("bgm,2"), held to the channels that exist.
class TVelObjectDataSoundCustom : public TVelObjectDataCustom {
public:
  std::string GetStatusText() const override;
  int Channel() const;

protected:
  TVelObjectDataSoundCustom(std::string name, ObjectKind kind, TSoundChannels* channels)
      : TVelObjectDataCustom(std::move(name), kind), channels_(channels) {}

private:
  TSoundChannels* channels_;  // not owned
};

// Stream channels (music, voices).
class TVelObjectDataSound final : public TVelObjectDataSoundCustom {
public:
  TVelObjectDataSound(std::string name, TSoundChannels* streams)
      : TVelObjectDataSoundCustom(std::move(name), ObjectKind::Sound, streams) {}
};

// Effect channels.
class TVelObjectDataDirectSound final : public TVelObjectDataSoundCustom {
public:
  TVelObjectDataDirectSound(std::string name, TSoundChannels* effects)
      : TVelObjectDataSoundCustom(std::move(name), ObjectKind::DirectSound, effects) {}
};

} // namespace vel
