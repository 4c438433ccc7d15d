/*
 * Runs the stream channels: each channel's TOggData sits in the same-numbered slot of a
 * TOggPlayer, whose mix fills a pulled wave that loops on the device's last channel. Public
 * requests either act at once through the private ...Now methods or, while SoundRequestsDeferred
 * holds, only update the channel's entry in deferred_, which FlushDeferred later carries out.
 * records_ mirrors each channel's file, group, tag, volume and settings for SaveToStream, and
 * restoredPositions_ keeps a restored position unchanged through a later save. Group volumes reach
 * a channel only when it plays, changes volume or ApplyGroupVolumes runs.
 */
#include "devices/stream_sound.h"

#include "base/data_access.h"
#include "base/stream.h"
#include "base/system_data.h"

#include <algorithm>
#include <cmath>

namespace vel {

bool SoundRequestsDeferred() { return SystemConfig.RefreshAfterFastForward != 0; }

namespace {

constexpr uint32_t kMinStreamBytes = 16384;
// Every channel rings a buffer of this size: a setting far beyond any latency
// worth having must not exhaust memory.
constexpr uint32_t kMaxStreamBytes = 1u << 20;
constexpr int32_t kLoadFadeMs = 2000;

int32_t ClampVolume(int32_t volume) { return std::clamp(volume, 0, 255); }

} // namespace

// bufferBytes is clamped, then masked to a multiple of 8: 20003 becomes 20000, and 5000 is first
// raised to 16384. A negative channel count gives no channels; records_ and restoredPositions_ are
// sized from deferred_, which is declared and so built before them.
TSSound::TSSound(TKSAX7& device, uint32_t bufferBytes, int channelCount)
    // Each half holds whole 4-byte frames.
    : device_(device), bufferBytes_(std::clamp(bufferBytes, kMinStreamBytes, kMaxStreamBytes) & ~7u),
      deferred_(static_cast<size_t>(std::max(channelCount, 0))), records_(deferred_.size()),
      restoredPositions_(deferred_.size()) {
  groupVolumes_.fill(255);
  device_.SetPrimaryFormat(44100, 16, true);
  // With no device channels or an uninitialised device, channel_ stays null, and SetActive and the
  // destructor then skip the device channel.
  if (device_.ChannelCount > 0 && device_.Initialized())
    channel_ = device_.GetChannel(static_cast<int>(device_.ChannelCount) - 1);
  wave_ = TKSAXWaveData::CreatePulled(device_, bufferBytes_);
  player_ = std::make_unique<TOggPlayer>(channelCount);
  for (int ch = 0; ch < static_cast<int>(records_.size()); ++ch) {
    streams_.push_back(std::make_unique<TOggData>(bufferBytes_));
    player_->SetSlot(ch, streams_.back().get());
  }
  // Called from the device's mixing thread; each frame is 4 bytes (16-bit stereo, as set above),
  // so 1024 frames ask the player for 4096 bytes.
  wave_->SetSource([this](int16_t* out, uint32_t frames) { player_->Mix(reinterpret_cast<uint8_t*>(out), frames * 4); });
  SetMasterVolume(255);
  SetActive(true);
  ClearAll();
}

TSSound::~TSSound() {
  // The wave leaves the channel and loses its source before wave_ is freed, so no mix call reaches
  // the player or the streams, which are destroyed after this body.
  if (channel_) channel_->setWaveData(nullptr);
  wave_->SetSource(nullptr);
  wave_.reset();
}

void TSSound::Clear(int ch) {
  if (!ValidChannel(ch)) return;
  TOggData& stream = *streams_[static_cast<size_t>(ch)];
  stream.ClearPlayFlags();
  stream.Close();
  stream.SetVolume(1.0);
  SetEQ3(ch, {255, 255, 255, 255}, 0);
  stream.SetAGCLevel(0);
  TSSoundChannelRecord& record = records_[static_cast<size_t>(ch)];
  TSSoundChannelRecord empty;
  // Group and tag survive a clear; file, volume, status and settings return to defaults, and any
  // held-back request and restored position are dropped.
  empty.group = record.group;
  empty.tag = record.tag;
  record = std::move(empty);
  deferred_[static_cast<size_t>(ch)] = TDeferredRequest{};
  restoredPositions_[static_cast<size_t>(ch)] = TRestoredPosition{};
}

void TSSound::ClearAll() {
  for (int ch = 0; ch < ChannelCount(); ++ch) Clear(ch);
}

bool TSSound::LoadFromFile(int ch, std::string_view name, int32_t group, bool reload, int32_t tag) {
  if (!ValidChannel(ch)) return false;
  if (SoundRequestsDeferred()) {
    // Replaces the channel's whole request, so a play, volume or AGC level held back earlier
    // resets to stop, 255 and 0. Returns true without checking that the file exists.
    deferred_[static_cast<size_t>(ch)] = TDeferredRequest{std::string(name), TDeferredKind::Stop, group, tag, 255, 0};
    return true;
  }
  return OpenNow(ch, name, group, reload, tag);
}

bool TSSound::OpenNow(int ch, std::string_view name, int32_t group, bool reload, int32_t tag) {
  TSSoundChannelRecord& record = records_[static_cast<size_t>(ch)];
  const std::string path = ResolveDataPath(name);
  // A missing file clears the channel but keeps the name in the record, so a save still names it.
  if (path.empty()) {
    Clear(ch);
    record.fileName = std::string(name).substr(0, kSoundRecordNameMax);
    return false;
  }
  // With `reload` the comparison is skipped, which Restore needs because it has just put the same
  // name in the record.
  if (!reload && record.fileName == path) return true;
  if (!streams_[static_cast<size_t>(ch)]->Open(OpenDataStreamLogged(path))) {
    // Nothing is open: the record must not claim the file, or the next load of it would do nothing.
    record.fileName.clear();
    return false;
  }
  record.fileName = path.substr(0, kSoundRecordNameMax);
  // An out-of-range group leaves the record's group as it was; the tag is always replaced.
  if (group >= 0 && group < kSoundGroupCount) record.group = group;
  record.tag = tag;
  return true;
}

void TSSound::Play(int ch, bool loop) {
  if (!ValidChannel(ch)) return;
  if (SoundRequestsDeferred()) {
    // Only the kind changes: FlushDeferred acts only on a request with a file name, so a held-back
    // play needs a held-back LoadFromFile too.
    deferred_[static_cast<size_t>(ch)].kind = loop ? TDeferredKind::PlayLooped : TDeferredKind::PlayOnce;
    return;
  }
  PlayNow(ch, loop);
}

void TSSound::PlayNow(int ch, bool loop) {
  // The group's current volume is set before starting, so the first samples already carry it.
  ApplyGroupLevel(ch);
  player_->Play(ch, loop);
}

void TSSound::Stop(int ch) {
  if (!ValidChannel(ch)) return;
  if (SoundRequestsDeferred()) {
    deferred_[static_cast<size_t>(ch)].kind = TDeferredKind::Stop;
    return;
  }
  player_->Stop(ch);
}

void TSSound::SetVolume(int ch, int32_t volume, int32_t fadeMs) {
  if (!ValidChannel(ch)) return;
  if (SoundRequestsDeferred()) {
    // The fade time is not kept; FlushDeferred applies the volume with no fade.
    deferred_[static_cast<size_t>(ch)].volume = ClampVolume(volume);
    return;
  }
  SetVolumeNow(ch, volume, fadeMs);
}

void TSSound::SetVolumeNow(int ch, int32_t volume, int32_t fadeMs) {
  ApplyGroupLevel(ch);
  TSSoundChannelRecord& record = records_[static_cast<size_t>(ch)];
  record.volume = ClampVolume(volume);
  record.fadeMs = std::max(fadeMs, 0);
  // Volume 128 with fadeMs 500 fades to 128/255 = 0.502 over 0.5 s; a negative fade becomes an
  // instant change.
  player_->FadeTo(ch, record.fadeMs / 1000.0, record.volume / 255.0);
}

int32_t TSSound::GetVolume(int ch) const {
  if (!ValidChannel(ch)) return 255;
  return static_cast<int32_t>(std::lround(player_->GetVolume(ch) * 255));
}

int TSSound::GetStatus(int ch) const { return ValidChannel(ch) ? player_->GetStatus(ch) : 0; }
int TSSound::GetPlayState(int ch) const { return ValidChannel(ch) ? player_->GetPlayState(ch) : 0; }
double TSSound::GetElapsed(int ch) const { return ValidChannel(ch) ? player_->GetElapsed(ch) : 0.0; }

double TSSound::GetLength(int ch) const {
  return ValidChannel(ch) ? streams_[static_cast<size_t>(ch)]->TotalSeconds() : 0.0;
}

float TSSound::GetLevel(int ch, int channel) const {
  if (!ValidChannel(ch)) return 0.0f;
  return player_->GetLevel(ch, channel);
}

void TSSound::Seek(int ch, int32_t ms) {
  if (!ValidChannel(ch)) return;
  // The record keeps the value as given, even when negative, while the player gets it clamped at 0
  // and in seconds: 1500 becomes 1.5.
  records_[static_cast<size_t>(ch)].seekMs = ms;
  player_->Seek(ch, std::max(ms, 0) / 1000.0);
}

void TSSound::SetSkipSilence(int ch, int32_t threshold) {
  if (!ValidChannel(ch)) return;
  records_[static_cast<size_t>(ch)].skipSilence = threshold;
  if (threshold >= 1) streams_[static_cast<size_t>(ch)]->SkipSilence(threshold);
}

void TSSound::SetGroup(int ch, int32_t group) {
  if (!ValidChannel(ch) || group < 0 || group >= kSoundGroupCount) return;
  records_[static_cast<size_t>(ch)].group = group;
  // The held-back request takes the group as well, so a flush opens the channel with it.
  deferred_[static_cast<size_t>(ch)].group = group;
}

void TSSound::SetAGCLevel(int ch, int32_t level) {
  if (!ValidChannel(ch)) return;
  if (SoundRequestsDeferred()) {
    deferred_[static_cast<size_t>(ch)].agcLevel = std::clamp(level, 0, 255);
    return;
  }
  SetAGCLevelNow(ch, level);
}

void TSSound::SetAGCLevelNow(int ch, int32_t level) {
  level = std::clamp(level, 0, 255);
  // A closed channel's stream is not called, but the record keeps the level; Restore therefore
  // calls this again once the file is open.
  if (GetStatus(ch) != kSoundClosed) streams_[static_cast<size_t>(ch)]->SetAGCLevel(level / 255.0);
  records_[static_cast<size_t>(ch)].agcLevel = level;
}

void TSSound::SetEQ3(int ch, const std::array<int32_t, 4>& gains, int32_t timeMs) {
  if (!ValidChannel(ch)) return;
  player_->SetEQCurve3(ch, gains[0] / 255.0f, gains[1] / 255.0f, gains[2] / 255.0f, gains[3] / 255.0f,
                       std::max(timeMs, 0) / 1000.0f);
}

void TSSound::SetEQ7(int ch, const std::array<int32_t, 8>& gains, int32_t timeMs) {
  if (!ValidChannel(ch)) return;
  std::array<float, 8> points{};
  for (size_t i = 0; i < points.size(); ++i) points[i] = gains[i] / 255.0f;
  player_->SetEQCurve7(ch, points, std::max(timeMs, 0) / 1000.0f);
}

void TSSound::ClearPlayFlags(int ch) {
  if (ValidChannel(ch)) player_->ClearPlayFlags(ch);
}

void TSSound::SwapChannels(int a, int b) {
  // Records, streams, restored positions and player slots move together; deferred_ is not swapped,
  // so held-back requests stay with the channel numbers.
  if (!ValidChannel(a) || !ValidChannel(b) || a == b) return;
  std::swap(records_[static_cast<size_t>(a)], records_[static_cast<size_t>(b)]);
  std::swap(streams_[static_cast<size_t>(a)], streams_[static_cast<size_t>(b)]);
  std::swap(restoredPositions_[static_cast<size_t>(a)], restoredPositions_[static_cast<size_t>(b)]);
  player_->SwapSlots(a, b);
}

void TSSound::SetGroupVolume(int group, int32_t volume) {
  if (group >= 0 && group < kSoundGroupCount) groupVolumes_[static_cast<size_t>(group)] = ClampVolume(volume);
}

void TSSound::ApplyGroupLevel(int ch) {
  const int32_t group = records_[static_cast<size_t>(ch)].group;
  player_->SetGroupLevel(ch, groupVolumes_[static_cast<size_t>(group)] / 255.0);
}

void TSSound::ApplyGroupVolumes() {
  for (int ch = 0; ch < ChannelCount(); ++ch) ApplyGroupLevel(ch);
}

void TSSound::SetMasterVolume(int32_t volume) { player_->SetMasterLevel(ClampVolume(volume) / 255.0); }

void TSSound::SetActive(bool active) {
  if (!active) {
    active_ = false;
    if (channel_) {
      // Going inactive stops the device channel and detaches the wave, so the mix is no longer
      // pulled.
      if (channel_->GetStatus() != 0) channel_->Stop();
      channel_->setWaveData(nullptr);
    }
    return;
  }
  if (channel_) {
    // The channel is stopped before the wave is attached again and started looping only if its
    // status reads 0 afterwards; the device's primary output is started as well.
    if (channel_->GetStatus() != 0) channel_->Stop();
    channel_->setWaveData(wave_.get());
    if (channel_->GetStatus() == 0) channel_->PlayLoop();
  }
  if (TSoundDevice* output = device_.Device()) output->PlayPrimary();
  active_ = true;
}

bool TSSound::SaveToStream(TStream* stream) {
  if (!stream) return false;
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    TSSoundChannelRecord& record = records_[static_cast<size_t>(ch)];
    // Where a fade in progress is going, not the volume it has reached: a
    // save made during the fade-in after a load must not keep the silence.
    record.volume = ClampVolume(
        static_cast<int32_t>(std::lround(streams_[static_cast<size_t>(ch)]->GetTargetVolume() * 255)));
    record.status = static_cast<uint8_t>(GetStatus(ch));
    const double elapsed = GetElapsed(ch);
    const TRestoredPosition& restored = restoredPositions_[static_cast<size_t>(ch)];
    // While the stream still reports the elapsed time seen right after Restore, the saved float is
    // written back unchanged: saved 12.3, reported as 12.29, stays 12.3 until the stream moves. A
    // channel never restored holds -1 as its reported value.
    record.positionSeconds = elapsed == restored.reported ? restored.saved : static_cast<float>(elapsed);
    for (int band = 0; band < TSSoundChannelRecord::kBands; ++band)
      record.bandGains[static_cast<size_t>(band)] = player_->GetBandGain(ch, band);
    record.Write(*stream);
  }
  return true;
}

bool TSSound::LoadFromStream(TStream& stream) {
  // Every record is read and checked before Restore touches a channel.
  auto saved = ReadSoundRecords<TSSoundChannelRecord>(stream, static_cast<size_t>(ChannelCount()));
  if (!saved) return false;
  Restore(*saved);
  return true;
}

void TSSound::Restore(const std::vector<TSSoundChannelRecord>& saved) {
  // Channels beyond the saved count stay cleared, and saved records beyond the channel count are
  // ignored.
  ClearAll();
  for (int ch = 0; ch < ChannelCount() && ch < static_cast<int>(saved.size()); ++ch) {
    const TSSoundChannelRecord& r = saved[static_cast<size_t>(ch)];
    records_[static_cast<size_t>(ch)] = r;
    streams_[static_cast<size_t>(ch)]->SetVolume(r.volume / 255.0);
    SetAGCLevelNow(ch, r.agcLevel);
    if (r.status == kSoundClosed) continue;
    // The play position saved with the game, not the last seek: the stream resumes where it was.
    OpenNow(ch, r.fileName, r.group, true, 0);
    player_->Seek(ch, r.positionSeconds);
    restoredPositions_[static_cast<size_t>(ch)] = TRestoredPosition{r.positionSeconds, GetElapsed(ch)};
    // Drops to silence at once, then rises to the saved volume over 2 s, so a reopened stream does
    // not start at full level.
    player_->FadeTo(ch, 0, 0);
    player_->FadeTo(ch, kLoadFadeMs / 1000.0, r.volume / 255.0);
    SetAGCLevelNow(ch, r.agcLevel);
    for (int band = 0; band < TSSoundChannelRecord::kBands; ++band)
      player_->SetBandGain(ch, band, r.bandGains[static_cast<size_t>(band)]);
    // A stopped channel is reopened and positioned but not started.
    if (r.status == kSoundPlayingOnce || r.status == kSoundPlayingLooped) PlayNow(ch, r.status == kSoundPlayingLooped);
  }
}

void TSSound::FlushDeferred() {
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    // A copy, because OpenNow clears the channel's request when the file is missing, and the rest
    // of the loop still needs its fields.
    const TDeferredRequest request = deferred_[static_cast<size_t>(ch)];
    // A channel nobody asked for keeps what it has.
    if (request.fileName.empty()) continue;
    OpenNow(ch, request.fileName, request.group, false, request.tag);
    // A request whose group is not 0 is opened and given its volume and AGC level, but is neither
    // played nor stopped.
    if (request.group == 0) {
      if (request.kind == TDeferredKind::Stop) player_->Stop(ch);
      if (request.kind == TDeferredKind::PlayOnce || request.kind == TDeferredKind::PlayLooped)
        PlayNow(ch, request.kind == TDeferredKind::PlayLooped);
    }
    SetVolumeNow(ch, request.volume, 0);
    SetAGCLevelNow(ch, request.agcLevel);
    deferred_[static_cast<size_t>(ch)] = TDeferredRequest{};
    deferred_[static_cast<size_t>(ch)].group = request.group;
  }
}

} // namespace vel
