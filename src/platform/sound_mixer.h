#pragma once
#include "platform/sound_buffer.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace vel {

// Output rate and layout of every sound device: 44100 Hz, 16-bit, stereo.
constexpr uint32_t kMixRate = 44100;
constexpr uint32_t kMixFrameBytes = 4;

// Sums every playing buffer into the device's output. Runs wherever the
// backend mixes (SDL's audio thread, or the caller of a headless pump).
class TSoundMixer {
public:
  // A new stopped buffer of `bytes` zero bytes; nullptr for an unusable format
  // or a size below one frame.
  std::unique_ptr<TSoundBuffer> CreateBuffer(const TPcmFormat& format, uint32_t bytes);
  // A new stopped buffer that takes `data` over as its bytes, with no copy;
  // nullptr for an unusable format, a size below one frame or one past 4 GiB.
  // When it fails, `data` is as it was.
  std::unique_ptr<TSoundBuffer> CreateBuffer(const TPcmFormat& format, std::vector<uint8_t>& data);

  // Writes `frames` stereo frames to `out`. While the output is stopped it is
  // silence and no buffer moves. Events set while mixing are added to `notified`.
  void Mix(int16_t* out, uint32_t frames, std::vector<TSoundEvent*>* notified = nullptr);

  // The first exception a buffer's source raised while mixing since the last
  // call (that buffer stopped and lost its source); nullptr: none.
  std::exception_ptr TakeFault();

  // The output (the primary buffer) plays or stands.
  void SetRunning(bool running);
  bool Running() const;

private:
  friend class TSoundBuffer;
  std::unique_ptr<TSoundBuffer> Adopt(std::unique_ptr<TSoundBuffer> buffer);
  void Forget(TSoundBuffer* buffer);

  mutable std::mutex mutex_;
  std::vector<TSoundBuffer*> buffers_; // guarded by mutex_
  std::vector<int32_t> sum_;           // guarded by mutex_
  bool running_ = false;               // guarded by mutex_
  std::exception_ptr fault_;           // guarded by mutex_
};

} // namespace vel
