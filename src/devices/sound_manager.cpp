/*
 * Drives the effect and stream sound systems as one, forwarding each call to both. Saving writes
 * the effect records and then the stream records. Loading reads both sets in that same order
 * before restoring either.
 */
#include "devices/sound_manager.h"

#include <algorithm>

namespace vel {

TSound::TSound(TKSAX7& device, int32_t streamLength)
    : effects_(std::make_unique<TDSound>(device)),
      streams_(std::make_unique<TSSound>(device, static_cast<uint32_t>(std::max(streamLength, 0)))) {}

TSound::~TSound() {
  // The effect system is released first, whatever order the members are declared in.
  effects_.reset();
  streams_.reset();
}

void TSound::SetActive(bool active) {
  streams_->SetActive(active);
  effects_->SetActive(active);
}

void TSound::ClearAll() {
  streams_->ClearAll();
  effects_->ClearAll();
}

void TSound::SetGroupVolume(int group, int32_t volume) {
  streams_->SetGroupVolume(group, volume);
  effects_->SetGroupVolume(group, volume);
}

void TSound::ApplyGroupVolumes() {
  streams_->ApplyGroupVolumes();
  effects_->ApplyGroupVolumes();
}

void TSound::FlushDeferred() {
  effects_->FlushDeferred();
  streams_->FlushDeferred();
}

// Stops at the first failure, so the streams are not written when the effects fail.
bool TSound::SaveToStream(TStream* stream) { return effects_->SaveToStream(stream) && streams_->SaveToStream(stream); }

bool TSound::LoadFromStream(TStream& stream) {
  // Reading everything before restoring means a failed read leaves the current sound state
  // untouched.
  auto state = ReadState(stream);
  if (state) Restore(*state);
  return state.has_value();
}

std::optional<TSoundState> TSound::ReadState(TStream& stream) const {
  auto effects = ReadSoundRecords<TDSoundChannelRecord>(stream, static_cast<size_t>(effects_->ChannelCount()));
  if (!effects) return std::nullopt;
  auto streams = ReadSoundRecords<TSSoundChannelRecord>(stream, static_cast<size_t>(streams_->ChannelCount()));
  if (!streams) return std::nullopt;
  return TSoundState{std::move(*effects), std::move(*streams)};
}

void TSound::Restore(const TSoundState& state) {
  effects_->Restore(state.effects);
  streams_->Restore(state.streams);
}

} // namespace vel
