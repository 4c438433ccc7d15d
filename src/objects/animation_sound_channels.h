#pragma once
#include "devices/sound_manager.h"
#include "imaging/animation/animation_sound.h"

namespace vel {

// Animations' key sounds and lip-sync levels on the sound manager's channels:
// key sounds play on effect channels in the sound-effect group, lip-sync reads
// the level of a voice's stream channel.
class TAnimationSoundChannels final : public TAnimationSound {
public:
  explicit TAnimationSoundChannels(TSound& sound) : sound_(sound) {}

  void LoadEffect(int32_t channel, std::string_view name, const TMemoryStream& pcm) override;
  void SetEffectVolume(int32_t channel, int32_t volume) override { sound_.Effects().SetVolume(channel, volume); }
  void PlayEffect(int32_t channel, bool loop) override { sound_.Effects().Play(channel, loop); }
  void StopEffect(int32_t channel) override { sound_.Effects().Stop(channel); }
  float VoiceLevel(int32_t channel) override;

private:
  TSound& sound_;
};

} // namespace vel
