/*
 * Keeps the sound device and a fixed set of channels that play waves made on it. Initialize builds
 * the channels and opens the device. Each wave registers in waves_, and when it is destroyed it is
 * forgotten again, which detaches any channel still holding it. A channel plays a static wave
 * through its own duplicate and a streaming wave through the wave's buffer, recording itself in
 * the wave so refill requests can name it. Faults from refill threads and from the mixer are
 * collected here for the main thread.
 */
#include "devices/ksax7.h"

#include "platform/sjis.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vel {

TKSAXChannel::~TKSAXChannel() { Detach(); }

void TKSAXChannel::Detach() {
  if (buffer_) buffer_->Stop();
  // Clears the wave's link only when it names this channel, so a streaming wave that another
  // channel took over keeps that channel's claim.
  if (wave_ && wave_->channel_ == this) wave_->channel_ = nullptr;
  duplicate_.reset();
  buffer_ = nullptr;
  wave_ = nullptr;
}

void TKSAXChannel::setWaveData(TKSAXGenWave* wave) {
  // Selecting the current wave again returns here without stopping it.
  if (!owner_.Initialized() || wave == wave_) return;
  Detach();
  if (!wave) return;
  wave_ = wave;
  rate_ = wave->Format().rate;
  // A wave without a buffer is still kept, so the play calls simply do nothing.
  if (!wave->buffer_) return;
  if (wave->Streaming()) {
    buffer_ = wave->buffer_.get();
    wave->channel_ = this;
  } else {
    duplicate_ = wave->buffer_->Duplicate();
    // When the report neither halts nor throws, the channel keeps the wave but has no buffer.
    if (KSAXCheckResult(duplicate_ ? 0 : kSoundCallFailed, Sjis("setWaveData サウンドバッファの複製に失敗しました")) != 0)
      return;
    buffer_ = duplicate_.get();
  }
  // Volume and pan outlive the wave, so the new buffer takes the values set earlier.
  buffer_->SetVolume(volume_);
  buffer_->SetPan(pan_);
}

void TKSAXChannel::Stop() {
  if (buffer_ && buffer_->Status() != 0) buffer_->Stop();
}

void TKSAXChannel::PlayFrom(uint32_t position) {
  if (!buffer_) return;
  buffer_->SetPosition(position);
  buffer_->Play(false);
}

void TKSAXChannel::PlayLoopFrom(uint32_t position) {
  if (!buffer_) return;
  buffer_->SetPosition(position);
  buffer_->Play(true);
}

void TKSAXChannel::SetVolume(int32_t volume) {
  // Values are clamped and kept even without a buffer; for example, 500 becomes 0.
  volume_ = std::clamp(volume, kSoundVolumeSilent, 0);
  if (buffer_) buffer_->SetVolume(volume_);
}

void TKSAXChannel::SetPan(int32_t pan) {
  pan_ = std::clamp(pan, kSoundPanLeft, kSoundPanRight);
  if (buffer_) buffer_->SetPan(pan_);
}

uint32_t TKSAXChannel::GetStatus() const { return buffer_ ? buffer_->Status() : 0; }

TKSAX7::TKSAX7(TSoundBackend backend, std::filesystem::path wavPath)
    : backend_(backend), wavPath_(std::move(wavPath)) {
  SetDebugOption(kaoHaltOnError);
}

TKSAX7::~TKSAX7() {
  // Channels go first so their Detach runs while the waves and buffers exist. Each wave's owner is
  // cleared so its later destructor skips ForgetWave, and the device goes last.
  channels_.clear();
  for (TKSAXGenWave* wave : waves_) {
    wave->Release();
    wave->owner_ = nullptr;
  }
  waves_.clear();
  device_.reset();
}

void TKSAX7::SetDebugOption(TKSAXDebugOption option) {
  debugOption_ = option;
  SetKSAXDebugOption(option);
}

bool TKSAX7::Initialize() {
  if (device_) return true;
  channels_.clear();
  // ChannelCount is read only here; changing it later leaves the channels as they are.
  for (uint32_t i = 0; i < ChannelCount; ++i) channels_.push_back(std::make_unique<TKSAXChannel>(*this));
  device_ = TSoundDevice::Open(backend_, wavPath_);
  if (!device_) return false;
  SetPrimaryFormat(44100, 16, true);
  return true;
}

void TKSAX7::SetPrimaryFormat(uint32_t rate, uint16_t bits, bool stereo) {
  if (!device_) return;
  if (device_->PrimaryPlaying()) device_->StopPrimary();
  KSAXCheckResult(device_->SetPrimaryFormat(rate, bits, stereo ? 2 : 1) ? 0 : kSoundCallFailed,
                  Sjis("プライマリ・バッファのフォーマットの設定に失敗しました"));
  device_->PlayPrimary();
}

TKSAXChannel* TKSAX7::GetChannel(int index) {
  if (index >= 0 && static_cast<size_t>(index) < channels_.size()) return channels_[index].get();
  char message[160];
  std::snprintf(message, sizeof message,
                Sjis("チャンネル番号%dは無効です、%d～%dの範囲で指定してください").c_str(), index, 0,
                static_cast<int>(channels_.size()) - 1);
  KSAXReportError(message);
  return nullptr;
}

void TKSAX7::AddWave(TKSAXGenWave* wave) { waves_.push_back(wave); }

void TKSAX7::ReportFault(std::exception_ptr fault) {
  std::lock_guard lock(faultMutex_);
  if (!fault_) fault_ = std::move(fault);
}

std::exception_ptr TKSAX7::TakeFault() {
  std::exception_ptr mixed = device_ ? device_->Mixer().TakeFault() : nullptr;
  std::lock_guard lock(faultMutex_);
  // A fault from a refill thread takes precedence, and the mixer's fault is then dropped.
  if (!fault_) fault_ = std::move(mixed);
  return std::exchange(fault_, nullptr);
}

void TKSAX7::ForgetWave(TKSAXGenWave* wave) {
  for (auto& channel : channels_)
    if (channel->wave_ == wave) channel->Detach();
  std::erase(waves_, wave);
}

} // namespace vel
