/*
 * Plays message-window voices on the sound manager's stream channels. Play loads the file into the
 * voice group, then sets the volume, the optional seek and silence skip, and the gain level before
 * starting it once. Playing checks the channel's status, and FadeOut ramps the volume down to
 * zero.
 */
#include "objects/messages/message_voice.h"

#include "devices/stream_sound.h"

namespace vel {

namespace {
constexpr int32_t kVoiceGroup = 1;
} // namespace

void TMessageVoiceChannels::Stop(int32_t channel) { streams_.Stop(channel); }

void TMessageVoiceChannels::Play(int32_t channel, const TVoicePlay& voice) {
  // If the load fails, the call returns at once, so no volume, seek or gain is set and the channel
  // does not start.
  if (!streams_.LoadFromFile(channel, voice.file, kVoiceGroup, true, 0)) return;
  streams_.SetVolume(channel, voice.volume, 0);
  if (voice.seek > 0) streams_.Seek(channel, voice.seek);
  if (voice.skipSilence > 0) streams_.SetSkipSilence(channel, voice.skipSilence);
  streams_.SetAGCLevel(channel, voice.agcLevel);
  streams_.Play(channel, false);
}

bool TMessageVoiceChannels::Playing(int32_t channel) const {
  // An invalid channel counts as not playing, and its status is never queried.
  if (!streams_.ValidChannel(channel)) return false;
  const int status = streams_.GetStatus(channel);
  return status == kSoundPlayingOnce || status == kSoundPlayingLooped;
}

void TMessageVoiceChannels::FadeOut(int32_t channel, int32_t ms) { streams_.SetVolume(channel, 0, ms); }

} // namespace vel
