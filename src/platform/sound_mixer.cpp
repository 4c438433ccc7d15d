/*
 * Creates buffers, registers them with the mixer and sums the registered buffers into output
 * frames. Registration, removal and Mix all take the same lock, so the buffer list changes only
 * between mixes.
 */
#include "platform/sound_mixer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace vel {

std::unique_ptr<TSoundBuffer> TSoundMixer::CreateBuffer(const TPcmFormat& format, uint32_t bytes) {
  if (!format.Valid() || bytes < format.BlockAlign()) return nullptr;
  // Silence is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones, so a new buffer is
  // silent.
  auto data = std::make_shared<std::vector<uint8_t>>(bytes, format.bits == 8 ? 0x80 : 0);
  return Adopt(std::unique_ptr<TSoundBuffer>(new TSoundBuffer(*this, format, std::move(data))));
}

std::unique_ptr<TSoundBuffer> TSoundMixer::CreateBuffer(const TPcmFormat& format, std::vector<uint8_t>& data) {
  if (!format.Valid() || data.size() < format.BlockAlign() || data.size() > UINT32_MAX) return nullptr;
  auto shared = std::make_shared<std::vector<uint8_t>>();
  // The swap moves the bytes without a copy. If construction throws, the second swap hands them
  // back before the exception is rethrown.
  shared->swap(data);
  try {
    return Adopt(std::unique_ptr<TSoundBuffer>(new TSoundBuffer(*this, format, shared)));
  } catch (...) {
    shared->swap(data);
    throw;
  }
}

std::unique_ptr<TSoundBuffer> TSoundMixer::Adopt(std::unique_ptr<TSoundBuffer> buffer) {
  std::lock_guard lock(mutex_);
  buffers_.push_back(buffer.get());
  return buffer;
}

void TSoundMixer::Forget(TSoundBuffer* buffer) {
  std::lock_guard lock(mutex_);
  std::erase(buffers_, buffer);
}

void TSoundMixer::SetRunning(bool running) {
  std::lock_guard lock(mutex_);
  running_ = running;
}

std::exception_ptr TSoundMixer::TakeFault() {
  std::lock_guard lock(mutex_);
  return std::exchange(fault_, nullptr);
}

bool TSoundMixer::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void TSoundMixer::Mix(int16_t* out, uint32_t frames, std::vector<TSoundEvent*>* notified) {
  std::lock_guard lock(mutex_);
  if (!running_) {
    // The buffers are not advanced, so no cursor moves while the output is stopped.
    std::memset(out, 0, frames * kMixFrameBytes);
    return;
  }
  // The sums are 32-bit and clamped once at the end, so 30000 + 10000 gives 32767 instead of
  // wrapping.
  sum_.assign(static_cast<size_t>(frames) * 2, 0);
  for (TSoundBuffer* buffer : buffers_) {
    // With no list given, as on the SDL path, fired events are set but not reported.
    if (buffer->MixInto(sum_.data(), frames) && notified) notified->push_back(buffer->notifyEvent_);
  }
  for (size_t i = 0; i < sum_.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(sum_[i], -32768, 32767));
}

} // namespace vel
