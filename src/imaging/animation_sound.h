#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace vel {

// What an animation asks of the sound manager: key sounds on an effect
// channel and the level of a voice channel for lip-sync. The sound side
// implements it; the animation borrows it.
class TAnimationSound {
public:
  virtual ~TAnimationSound() = default;
  // Loads a sound's file bytes (format 0 wav, 1 ogg) on an effect channel
  // under name in sound group 2, unless that name is loaded there already.
  virtual void LoadEffect(int32_t channel, std::string_view name, const std::vector<uint8_t>& data,
                          int32_t format) = 0;
  virtual void SetEffectVolume(int32_t channel, int32_t volume) = 0; // 0..255
  virtual void PlayEffect(int32_t channel, bool loop) = 0;
  virtual void StopEffect(int32_t channel) = 0;
  // The current level of a voice (stream) channel, 0.0 .. 1.0.
  virtual float VoiceLevel(int32_t channel) = 0;
};

} // namespace vel
