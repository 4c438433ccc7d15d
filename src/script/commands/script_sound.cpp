/*
 * Implements the script sound manager's deferred state restoring, the auto-mode voice check and
 * the per-channel status reports for the stream and effect channel sets.
 */
#include "script/commands/script_sound.h"

namespace vel {

TScriptSound::TRestore TScriptSoundManager::ReadState(TStream& stream) {
  auto state = sound_.ReadState(stream);
  if (!state) return {};
  // The state is read now but applied only when the returned call runs; the call captures this, so
  // the manager must outlive it.
  return [this, state = std::move(*state)] { sound_.Restore(state); };
}

bool TScriptSoundManager::AnyMarkedChannelPlaying() const {
  const TSSound& streams = sound_.Streams();
  for (int ch = 0; ch < streams.ChannelCount(); ++ch)
    if (streams.Record(ch).group == kSoundKindVoice && streams.GetStatus(ch) == kSoundPlayingOnce) return true;
  return false;
}

TSoundChannelStatus TScriptSoundManager::TStreamChannels::ChannelStatus(int channel) const {
  const TSSound& streams = sound_.Streams();
  // An out-of-range channel reports a default-built status instead of reading a record.
  if (!streams.ValidChannel(channel)) return {};
  const TSSoundChannelRecord& record = streams.Record(channel);
  return {record.fileName, streams.GetStatus(channel), streams.GetVolume(channel), record.group};
}

TSoundChannelStatus TScriptSoundManager::TEffectChannels::ChannelStatus(int channel) const {
  const TDSound& effects = sound_.Effects();
  if (!effects.ValidChannel(channel)) return {};
  const TDSoundChannelRecord& record = effects.Record(channel);
  return {record.fileName, effects.GetStatus(channel), effects.GetVolume(channel), record.group};
}

} // namespace vel
