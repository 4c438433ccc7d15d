/*
 * Plays a PCM buffer through the mixer: each call to MixInto adds frames to a stereo 32-bit
 * accumulator, scaled by 16.16 gains for each channel that come from volume and pan. Playback
 * steps through the bytes with a 16.16 rate ratio against kMixRate, or takes frames from a source
 * callback when one is set. The client methods take the mixer's mutex before touching state;
 * MixInto and Advance take no lock of their own. Duplicates share the sample bytes through the
 * shared_ptr. Notifications fire when a non-looping buffer reaches its end, when a registered
 * position is passed, or on Stop.
 */
#include "platform/sound_buffer.h"

#include "platform/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vel {

namespace {

// 16.16 gain of an attenuation in hundredths of a decibel.
int32_t GainOf(int32_t hundredthsDb) {
  // Anything at or below kSoundVolumeSilent is silence, and any value of 0 or more is full gain
  // (65536 stands for 1.0).
  if (hundredthsDb <= kSoundVolumeSilent) return 0;
  if (hundredthsDb >= 0) return 65536;
  // The gain is 10^(dB/20) with dB = hundredths / 100; e.g. -600 gives 10^-0.3 ≈ 0.501, which is
  // about 32846.
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

int32_t SampleAt(const uint8_t* p, uint16_t bits) {
  // 8-bit samples are unsigned around 128 and are moved into the 16-bit range: 255 becomes 127 <<
  // 8 = 32512. 16-bit samples are read as little-endian signed values.
  if (bits == 8) return (static_cast<int32_t>(p[0]) - 128) << 8;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

} // namespace

TSoundBuffer::TSoundBuffer(TSoundMixer& mixer, const TPcmFormat& format, std::shared_ptr<std::vector<uint8_t>> data)
    : mixer_(mixer), format_(format), size_(static_cast<uint32_t>(data->size())), block_(format.BlockAlign()),
      data_(std::move(data)) {
  // step_ is the source rate over kMixRate in 16.16 fixed point; a source at half of kMixRate
  // gives 32768, which is half a frame per output frame.
  step_ = static_cast<uint32_t>((static_cast<uint64_t>(format_.rate) << 16) / kMixRate);
}

TSoundBuffer::~TSoundBuffer() { mixer_.Forget(this); }

bool TSoundBuffer::Write(uint32_t offset, const void* data, uint32_t count) {
  // Writes wrap around to offset 0: with size 100, offset 90 and count 30, 10 bytes go to 90 and
  // 20 go to 0. Because count may not exceed size_, the wrapped part stays below offset.
  if (offset >= size_ || count > size_) return false;
  std::lock_guard lock(mixer_.mutex_);
  const uint32_t first = std::min(count, size_ - offset);
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::memcpy(data_->data() + offset, bytes, first);
  std::memcpy(data_->data(), bytes + first, count - first);
  return true;
}

void TSoundBuffer::Play(bool looping) {
  std::lock_guard lock(mixer_.mutex_);
  // Play replaces any earlier looping flag and does not rewind: playback resumes at position_.
  status_ = kSoundStatusPlaying | (looping ? kSoundStatusLooping : 0);
}

void TSoundBuffer::Stop() {
  std::lock_guard lock(mixer_.mutex_);
  // Stopping a buffer that is already stopped does not set the event again.
  if (status_ == 0) return;
  status_ = 0;
  if (notifyEvent_) notifyEvent_->Set();
}

void TSoundBuffer::SetPosition(uint32_t playCursor) {
  std::lock_guard lock(mixer_.mutex_);
  // The cursor is rounded down to a whole block (with a block of 4, 10 becomes 8); a cursor at or
  // past the end, or one leaving less than a full block, goes to 0. Clearing fraction_ makes the
  // next frame start exactly there.
  position_ = playCursor < size_ ? playCursor - playCursor % block_ : 0;
  if (position_ + block_ > size_) position_ = 0;
  fraction_ = 0;
}

void TSoundBuffer::GetPosition(uint32_t& playCursor, uint32_t& writeCursor) const {
  std::lock_guard lock(mixer_.mutex_);
  // Both cursors report the same position.
  playCursor = writeCursor = position_;
}

uint32_t TSoundBuffer::Status() const {
  std::lock_guard lock(mixer_.mutex_);
  return status_;
}

void TSoundBuffer::SetVolume(int32_t hundredthsDb) {
  std::lock_guard lock(mixer_.mutex_);
  volume_ = std::clamp(hundredthsDb, kSoundVolumeSilent, 0);
  UpdateGains();
}

void TSoundBuffer::SetPan(int32_t pan) {
  std::lock_guard lock(mixer_.mutex_);
  pan_ = std::clamp(pan, kSoundPanLeft, kSoundPanRight);
  UpdateGains();
}

void TSoundBuffer::SetFrequency(uint32_t rate) {
  std::lock_guard lock(mixer_.mutex_);
  // The rate is limited to 100..200000 Hz; only step_ changes, and format_ keeps its original
  // rate.
  rate = std::clamp<uint32_t>(rate, 100, 200000);
  step_ = static_cast<uint32_t>((static_cast<uint64_t>(rate) << 16) / kMixRate);
}

void TSoundBuffer::UpdateGains() {
  // Pan lowers only the opposite side: with volume -200 and pan 500, the left gain is GainOf(-700)
  // and the right gain is GainOf(-200).
  gainLeft_ = GainOf(volume_ - std::max(pan_, 0));
  gainRight_ = GainOf(volume_ + std::min(pan_, 0));
}

std::unique_ptr<TSoundBuffer> TSoundBuffer::Duplicate() const {
  // The copy shares data_, so a Write to either buffer changes what both play. It starts stopped
  // at position 0 and takes over the rate, volume and pan.
  std::unique_ptr<TSoundBuffer> copy(new TSoundBuffer(mixer_, format_, data_));
  {
    std::lock_guard lock(mixer_.mutex_);
    copy->step_ = step_;
    copy->volume_ = volume_;
    copy->pan_ = pan_;
    copy->UpdateGains();
  }
  return mixer_.Adopt(std::move(copy));
}

void TSoundBuffer::SetNotification(std::vector<uint32_t> positions, TSoundEvent* event) {
  std::lock_guard lock(mixer_.mutex_);
  // Without an event the positions are dropped, so Advance checks none of them.
  notifyPositions_ = event ? std::move(positions) : std::vector<uint32_t>{};
  notifyEvent_ = event;
}

void TSoundBuffer::Advance(uint32_t frames, bool& notify) {
  // Moves one block_ per frame and stops early once status_ falls to 0.
  for (uint32_t i = 0; i < frames && status_ != 0; ++i) {
    const uint32_t from = position_;
    position_ += block_;
    // When the next frame would not fit whole, playback wraps to 0; a non-looping buffer stops and
    // notifies. Registered positions are not checked on that step.
    if (position_ + block_ > size_) {
      position_ = 0;
      if (!(status_ & kSoundStatusLooping)) {
        status_ = 0;
        notify = true;
      }
      continue;
    }
    // A position counts when it lies in the bytes just passed, [from, position_); e.g. with from
    // at 400 and a block of 4, positions 400 to 403 notify.
    for (uint32_t p : notifyPositions_)
      if (from <= p && p < position_) notify = true;
  }
}

void TSoundBuffer::SetSource(TSoundSource source) {
  std::lock_guard lock(mixer_.mutex_);
  source_ = std::move(source);
}

bool TSoundBuffer::MixInto(int32_t* acc, uint32_t frames) {
  bool notify = false;
  // A source callback replaces the byte data: it fills frames of interleaved stereo samples, and
  // Advance moves one block per output frame, ignoring step_.
  if (source_ && status_ != 0) {
    try {
      sourced_.resize(static_cast<size_t>(frames) * 2);
      source_(sourced_.data(), frames);
    } catch (...) {
      // The mixing thread goes on; the buffer stops, and the fault waits for
      // the main thread.
      source_ = nullptr;
      status_ = 0;
      // Only the first fault is kept while mixer_.fault_ is already set.
      if (!mixer_.fault_) mixer_.fault_ = std::current_exception();
      return false;
    }
    for (uint32_t f = 0; f < frames; ++f) {
      acc[2 * f] += (sourced_[2 * f] * gainLeft_) >> 16;
      acc[2 * f + 1] += (sourced_[2 * f + 1] * gainRight_) >> 16;
    }
    Advance(frames, notify);
    if (notify && notifyEvent_) notifyEvent_->Set();
    // True only when a notification was due and an event was there to set.
    return notify && notifyEvent_;
  }
  const uint8_t* data = data_->data();
  const bool stereo = format_.channels == 2;
  const uint16_t sampleBytes = format_.bits / 8;
  // Each output frame reads the sample at position_, adds step_ to the 16.16 fraction and advances
  // by its whole part; with a step of 32768, each sample is heard twice.
  for (uint32_t f = 0; f < frames && status_ != 0; ++f) {
    const uint8_t* p = data + position_;
    const int32_t left = SampleAt(p, format_.bits);
    // A mono sample is played on both channels.
    const int32_t right = stereo ? SampleAt(p + sampleBytes, format_.bits) : left;
    acc[2 * f] += (left * gainLeft_) >> 16;
    acc[2 * f + 1] += (right * gainRight_) >> 16;
    fraction_ += step_;
    Advance(fraction_ >> 16, notify);
    fraction_ &= 0xFFFF;
  }
  if (notify && notifyEvent_) notifyEvent_->Set();
  return notify && notifyEvent_;
}

} // namespace vel
