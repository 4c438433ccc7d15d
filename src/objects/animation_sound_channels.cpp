/*
 * Sends animation key sounds to effect channels in group 2 and reads lip-sync levels from voice
 * stream channels, taking both sides together.
 */
#include "objects/animation_sound_channels.h"

#include "base/stream.h"

namespace vel {

namespace {
constexpr int32_t kEffectGroup = 2;
// GetLevel's selector for both sides together.
constexpr int kBothSides = 2;
} // namespace

void TAnimationSoundChannels::LoadEffect(int32_t channel, std::string_view name, const TMemoryStream& pcm) {
  // The PCM is loaded from a local stream built from the same bytes.
  TMemoryStream copy(pcm.Bytes());
  sound_.Effects().LoadFromData(channel, copy, name, kEffectGroup, false);
}

float TAnimationSoundChannels::VoiceLevel(int32_t channel) { return sound_.Streams().GetLevel(channel, kBothSides); }

} // namespace vel
