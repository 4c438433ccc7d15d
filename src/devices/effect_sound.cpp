/*
 * Manages effect sounds, each decoded whole into a wave owned in waves_ and attached to a device
 * channel. Every operation first checks the channel number. While sound requests are deferred,
 * load, play, stop and volume calls only fill deferred_, and FlushDeferred later carries them out
 * through LoadNow and PlayNow. Group volumes are copied into cachedGroupVolume_ for each channel
 * and combined with the channel volume by Attenuation when a sound starts. Records are written to
 * save data and replayed by Restore, which loads each file again.
 */
#include "devices/effect_sound.h"

#include "base/budget.h"
#include "base/data_access.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "devices/ogg_data.h"
#include "platform/clock.h"

#include <algorithm>

namespace vel {

namespace {

// When nonzero, loads still fill the record but attach no wave, so the channel reports closed and
// plays nothing.
bool DirectSoundForcedOff() { return SystemConfig.ForceDirectSoundMode != 0; }

} // namespace

std::unique_ptr<TKSAXWaveData> LoadOggToWaveData(TKSAX7& device, TStream* stream, bool& overBudget) {
  // Cleared first, so a null stream reports no budget refusal.
  overBudget = false;
  if (!stream) return nullptr;
  TDecodedSound sound = DecodeOggWhole(*stream);
  overBudget = sound.overBudget;
  if (sound.pcm.empty()) return nullptr;
  return TKSAXWaveData::Create(device, std::move(sound.pcm), std::move(sound.samples), true, 16, 44100);
}

TDSound::TDSound(TKSAX7& device) : device_(device) {
  // One effect channel fewer than device channels, leaving the last device channel out; a device
  // with no channels gives none.
  const size_t count = device.ChannelCount > 0 ? device.ChannelCount - 1 : 0;
  deferred_.resize(count);
  lastStart_.resize(count);
  cachedGroupVolume_.assign(count, 255);
  records_.resize(count);
  waves_.resize(count);
  groupVolumes_.fill(255);
  ClearAll();
}

TDSound::~TDSound() {
  // Device channels were given raw pointers into waves_, which are freed after this body, so each
  // channel is detached first.
  for (int ch = 0; ch < ChannelCount(); ++ch)
    if (TKSAXChannel* channel = DeviceChannel(ch)) channel->setWaveData(nullptr);
}

TKSAXChannel* TDSound::DeviceChannel(int ch) const {
  // Null while the device is uninitialised; callers then skip device work but still keep their own
  // records.
  return device_.Initialized() ? device_.GetChannel(ch) : nullptr;
}

// Example: volume 128, group 255 gives v = 128 and (128 - 255) * 12 = -1524; full volume gives 0;
// a product below 1 gives -9000.
int32_t TDSound::Attenuation(int32_t volume, int32_t groupVolume) {
  const int32_t v = volume * groupVolume / 255;
  return v >= 1 ? (v - 255) * 12 : -9000;
}

// The channel is stopped and pointed at the new wave before the old wave is released by the
// assignment below.
void TDSound::Attach(int ch, std::unique_ptr<TKSAXWaveData> wave) {
  TKSAXChannel* channel = DeviceChannel(ch);
  if (channel) {
    channel->Stop();
    channel->setWaveData(wave.get());
  }
  waves_[static_cast<size_t>(ch)] = std::move(wave);
}

void TDSound::Clear(int ch) {
  if (!ValidChannel(ch)) return;
  Attach(ch, nullptr);
  records_[static_cast<size_t>(ch)] = TDSoundChannelRecord{};
  deferred_[static_cast<size_t>(ch)] = TDeferredRequest{};
  // Resetting the last start lifts the 25 ms repeat guard for the next sound.
  lastStart_[static_cast<size_t>(ch)].reset();
}

void TDSound::ClearAll() {
  for (int ch = 0; ch < ChannelCount(); ++ch) Clear(ch);
  std::fill(cachedGroupVolume_.begin(), cachedGroupVolume_.end(), 255);
}

bool TDSound::LoadFromFile(int ch, std::string_view name, int32_t group, bool reload, int32_t tag) {
  lastLoadOverBudget_ = false;
  if (!ValidChannel(ch)) return false;
  if (SoundRequestsDeferred()) {
    // Only checks that the name resolves; the request starts as Stop at volume 255 and is loaded
    // later by FlushDeferred.
    if (ResolveDataPath(name).empty()) return false;
    deferred_[static_cast<size_t>(ch)] = TDeferredRequest{std::string(name), TDeferredKind::Stop, group, tag, 255, 0};
    return true;
  }
  return LoadNow(ch, name, group, reload, tag);
}

bool TDSound::LoadNow(int ch, std::string_view name, int32_t group, bool reload, int32_t tag) {
  const std::string path = ResolveDataPath(name);
  if (path.empty() || group < 0 || group >= kSoundGroupCount) return false;
  TDSoundChannelRecord& record = records_[static_cast<size_t>(ch)];
  // A stored name is cut to kSoundRecordNameMax, so a longer path never matches and is always
  // decoded again.
  if (!reload && record.fileName == path && !path.starts_with("$$$")) {
    record.group = group;
    record.tag = tag;
    return true;
  }
  // Decode first: a file that fails leaves the channel as it was.
  std::unique_ptr<TKSAXWaveData> wave;
  if (!DirectSoundForcedOff()) {
    // The file read whole past the data budget fails as a decode past the sound budget does.
    const int64_t refusals = BudgetRefusalsOnThisThread();
    const auto stream = OpenDataStreamLogged(path);
    wave = LoadOggToWaveData(device_, stream.get(), lastLoadOverBudget_);
    if (!wave) {
      lastLoadOverBudget_ = lastLoadOverBudget_ || BudgetRefusalsOnThisThread() != refusals;
      return false;
    }
  }
  // Clear resets the record to defaults; only name, group and tag are set again, so the volume
  // returns to its default.
  Clear(ch);
  Attach(ch, std::move(wave));
  record.fileName = path.substr(0, kSoundRecordNameMax);
  record.group = group;
  record.tag = tag;
  return true;
}

bool TDSound::LoadFromData(int ch, TStream& pcm, std::string_view name, int32_t group, bool reload) {
  if (!ValidChannel(ch) || group < 0 || group >= kSoundGroupCount) return false;
  TDSoundChannelRecord& record = records_[static_cast<size_t>(ch)];
  record.group = group;
  // The group is updated even when the same name returns early; unlike LoadNow, no "$$$" names are
  // exempt.
  if (!reload && record.fileName == name) return true;
  pcm.SetPosition(0);
  // Rounded down to whole 4-byte stereo frames, e.g. 1027 bytes gives 1024; a negative size gives
  // 0 and fails.
  const size_t size = static_cast<size_t>(std::max<int64_t>(pcm.Size(), 0)) & ~size_t{3};
  TBudgetTicket samples(TBudgetKind::SoundSamples);
  if (size == 0 || !samples.Reset(static_cast<int64_t>(size))) return false;
  std::vector<uint8_t> bytes(size);
  // A short read fails before Clear, so the channel keeps its sound.
  if (pcm.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  std::unique_ptr<TKSAXWaveData> wave;
  if (!DirectSoundForcedOff())
    wave = TKSAXWaveData::Create(device_, std::move(bytes), std::move(samples), true, 16, 44100);
  Clear(ch);
  Attach(ch, std::move(wave));
  record.fileName = std::string(name).substr(0, kSoundRecordNameMax);
  record.group = group;
  // Marks the sound so SaveToStream empties it and Restore skips it.
  record.fromData = true;
  return true;
}

void TDSound::Play(int ch, bool loop) {
  if (!ValidChannel(ch)) return;
  if (SoundRequestsDeferred()) {
    deferred_[static_cast<size_t>(ch)].kind = loop ? TDeferredKind::PlayLooped : TDeferredKind::PlayOnce;
    return;
  }
  PlayNow(ch, loop);
}

void TDSound::PlayNow(int ch, bool loop) {
  const auto i = static_cast<size_t>(ch);
  const uint64_t now = NowMs();
  // Unsigned milliseconds: a start at 1000 blocks another at 1010, while 1025 plays.
  if (!waves_[i] || (lastStart_[i] && now - *lastStart_[i] < kRepeatGuardMs)) return;
  const TDSoundChannelRecord& record = records_[i];
  // The group volume is copied at play time; later group changes do not reach a playing sound.
  cachedGroupVolume_[i] = groupVolumes_[static_cast<size_t>(record.group)];
  if (TKSAXChannel* channel = DeviceChannel(ch)) {
    channel->Stop();
    channel->SetVolume(Attenuation(record.volume, cachedGroupVolume_[i]));
    channel->SetPan(0);
    if (loop)
      channel->PlayLoopFrom(0);
    else
      channel->PlayFrom(0);
  }
  // Recorded even without a device channel, so the guard still applies.
  lastStart_[i] = now;
}

void TDSound::Stop(int ch) {
  if (!ValidChannel(ch)) return;
  if (SoundRequestsDeferred()) {
    deferred_[static_cast<size_t>(ch)].kind = TDeferredKind::Stop;
    return;
  }
  if (TKSAXChannel* channel = DeviceChannel(ch); channel && waves_[static_cast<size_t>(ch)]) channel->Stop();
}

void TDSound::SetVolume(int ch, int32_t volume) {
  if (!ValidChannel(ch)) return;
  volume = std::clamp(volume, 0, 255);
  if (SoundRequestsDeferred()) {
    deferred_[static_cast<size_t>(ch)].volume = volume;
    return;
  }
  const auto i = static_cast<size_t>(ch);
  // Only the record changes; the device volume follows at the next play.
  cachedGroupVolume_[i] = groupVolumes_[static_cast<size_t>(records_[i].group)];
  records_[i].volume = volume;
}

int32_t TDSound::GetVolume(int ch) const { return ValidChannel(ch) ? records_[static_cast<size_t>(ch)].volume : 255; }

int TDSound::GetStatus(int ch) const {
  if (!ValidChannel(ch) || SoundRequestsDeferred() || !waves_[static_cast<size_t>(ch)]) return kSoundClosed;
  const TKSAXChannel* channel = DeviceChannel(ch);
  const uint32_t status = channel ? channel->GetStatus() : 0;
  // Looping is checked first, so a sound with both bits reports looped.
  if (status & kSoundStatusLooping) return kSoundPlayingLooped;
  if (status & kSoundStatusPlaying) return kSoundPlayingOnce;
  return kSoundStopped;
}

void TDSound::SwapChannels(int a, int b) {
  if (!ValidChannel(a) || !ValidChannel(b) || a == b) return;
  const auto i = static_cast<size_t>(a), j = static_cast<size_t>(b);
  // Both waves are moved out first; otherwise attaching to a would free a's wave before b received
  // it. Deferred requests are not swapped.
  auto waveA = std::move(waves_[i]);
  auto waveB = std::move(waves_[j]);
  Attach(a, std::move(waveB));
  Attach(b, std::move(waveA));
  std::swap(records_[i], records_[j]);
  std::swap(cachedGroupVolume_[i], cachedGroupVolume_[j]);
  std::swap(lastStart_[i], lastStart_[j]);
}

void TDSound::SetGroupVolume(int group, int32_t volume) {
  // Only the stored group volume changes; channels take it at their next play, SetVolume or
  // ApplyGroupVolumes.
  if (group >= 0 && group < kSoundGroupCount) groupVolumes_[static_cast<size_t>(group)] = std::clamp(volume, 0, 255);
}

void TDSound::SetGroupLevel(int ch, int32_t volume) {
  if (ValidChannel(ch)) cachedGroupVolume_[static_cast<size_t>(ch)] = std::clamp(volume, 0, 255);
}

void TDSound::SetAllGroupLevels(int32_t volume) {
  std::fill(cachedGroupVolume_.begin(), cachedGroupVolume_.end(), std::clamp(volume, 0, 255));
}

void TDSound::ApplyGroupVolumes() {
  for (size_t i = 0; i < records_.size(); ++i)
    cachedGroupVolume_[i] = groupVolumes_[static_cast<size_t>(records_[i].group)];
}

void TDSound::SetActive(bool active) {
  // Becoming active resumes nothing; stopped sounds stay stopped.
  if (active) return;
  for (int ch = 0; ch < ChannelCount(); ++ch)
    if (TKSAXChannel* channel = DeviceChannel(ch); channel && waves_[static_cast<size_t>(ch)]) channel->Stop();
}

bool TDSound::SaveToStream(TStream* stream) {
  if (!stream) return false;
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    TDSoundChannelRecord& record = records_[static_cast<size_t>(ch)];
    record.status = static_cast<uint8_t>(GetStatus(ch));
    // Sounds of animations are not files a load could open again.
    if (record.fromData) Clear(ch);
    record.Write(*stream);
  }
  return true;
}

bool TDSound::LoadFromStream(TStream& stream) {
  auto saved = ReadSoundRecords<TDSoundChannelRecord>(stream, static_cast<size_t>(ChannelCount()));
  if (!saved) return false;
  Restore(*saved);
  return true;
}

void TDSound::Restore(const std::vector<TDSoundChannelRecord>& saved) {
  // Every channel starts empty; those with no file or loaded from data stay so.
  ClearAll();
  for (int ch = 0; ch < ChannelCount() && ch < static_cast<int>(saved.size()); ++ch) {
    const TDSoundChannelRecord& r = saved[static_cast<size_t>(ch)];
    if (r.fromData || r.fileName.empty()) continue;
    // Decoded again even under the same name; the tag comes back as 0, and a failed load leaves no
    // wave, so the plays below do nothing.
    LoadNow(ch, r.fileName, r.group, true, 0);
    records_[static_cast<size_t>(ch)].volume = r.volume;
    const TKSAXWaveData* wave = waves_[static_cast<size_t>(ch)].get();
    // A looping sound restarts from its beginning, not where it was saved.
    if (r.status == kSoundPlayingLooped) PlayNow(ch, true);
    // Short effects are not repeated by loading a game.
    if (r.status == kSoundPlayingOnce && wave && IsLong(*wave)) PlayNow(ch, false);
  }
}

void TDSound::FlushDeferred() {
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    // Copied, because LoadNow's Clear resets this deferred slot.
    const TDeferredRequest request = deferred_[static_cast<size_t>(ch)];
    if (request.fileName.empty()) continue;
    LoadNow(ch, request.fileName, request.group, true, request.tag);
    records_[static_cast<size_t>(ch)].volume = request.volume;
    // Only group 0 requests are stopped or played; others are just loaded with their volume.
    if (request.group == 0) {
      if (request.kind == TDeferredKind::Stop) Stop(ch);
      if (request.kind == TDeferredKind::PlayOnce || request.kind == TDeferredKind::PlayLooped)
        PlayNow(ch, request.kind == TDeferredKind::PlayLooped);
    }
    // Emptied so the next flush skips this channel until a new request arrives.
    deferred_[static_cast<size_t>(ch)] = TDeferredRequest{};
  }
}

} // namespace vel
