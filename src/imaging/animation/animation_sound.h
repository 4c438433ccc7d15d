#pragma once
#include <cstdint>
#include <string_view>

namespace vel {

// What an animation asks of the sound manager: key sounds on an effect
// channel and the level of a voice channel for lip-sync. The sound side
// implements it; the animation borrows it.
class TMemoryStream;

class TAnimationSound {
public:
  virtual ~TAnimationSound() = default;
  // Loads 44.1 kHz 16-bit stereo PCM on an effect channel under name in
  // sound group 2, unless that name is loaded there already.
  virtual void LoadEffect(int32_t channel, std::string_view name, const TMemoryStream& pcm) = 0;
  virtual void SetEffectVolume(int32_t channel, int32_t volume) = 0; // 0..255
  virtual void PlayEffect(int32_t channel, bool loop) = 0;
  virtual void StopEffect(int32_t channel) = 0;
  // The current level of a voice (stream) channel, 0.0 .. 1.0.
  virtual float VoiceLevel(int32_t channel) = 0;
};

} // namespace vel
