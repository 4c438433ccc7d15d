#pragma once
#include "base/budget.h"
#include "platform/sound_buffer.h"
#include "platform/sound_event.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vel {

class TKSAX7;
class TKSAXChannel;
class TKSAXGenWave;

// One refill request of a streaming wave: write `length` bytes at `offset`.
struct TKSAXRefillRequest {
  TKSAXGenWave& wave;
  TKSAXChannel* channel; // the channel playing the wave
  uint32_t offset;
  uint32_t length;
};
using TKSAXWaveEvent = std::function<void(const TKSAXRefillRequest&)>;

// Watches a streaming wave's cursors and asks for the half just played:
// woken by the buffer's notifications, and every 5 ms in any case.
class TKSAXNotifyThread {
public:
  explicit TKSAXNotifyThread(TKSAXGenWave& wave);
  // Stops and joins the thread.
  ~TKSAXNotifyThread();
  TKSAXNotifyThread(const TKSAXNotifyThread&) = delete;
  TKSAXNotifyThread& operator=(const TKSAXNotifyThread&) = delete;

  TSoundEvent& Event() { return event_; }

private:
  void Run();
  void Examine();

  TKSAXGenWave& wave_;
  TSoundEvent event_;
  std::atomic<bool> terminated_{false};
  int phase_ = 1; // only the thread touches it
  std::thread thread_;
};

// A secondary sound buffer of the component: static (whole sounds, shared by
// channels through duplicates) or streaming (one buffer refilled half by half).
class TKSAXGenWave {
public:
  virtual ~TKSAXGenWave();
  TKSAXGenWave(const TKSAXGenWave&) = delete;
  TKSAXGenWave& operator=(const TKSAXGenWave&) = delete;

  // Copies `count` bytes to `offset`, continuing at the start past the end.
  // Only while the component is initialised; false when nothing was copied.
  bool WriteData(uint32_t offset, const void* data, uint32_t count);
  bool IsPlaying() const;
  // Play and write cursors in bytes; 0 and 0 without a buffer.
  void GetPosition(uint32_t& playCursor, uint32_t& writeCursor) const;

  const TPcmFormat& Format() const { return format_; }
  uint32_t TotalBytes() const { return totalBytes_; }
  uint32_t Half() const { return totalBytes_ / 2; }
  bool Streaming() const { return streaming_; }
  bool HasBuffer() const { return buffer_ != nullptr; }

  // The refill receiver, called on the notification thread. Setting a new one
  // (or none) waits for a refill in progress, so afterwards the old receiver is
  // never called again.
  void SetOnRefill(TKSAXWaveEvent handler);
  // Where a pulled wave's frames come from as the device mixes them (nullptr:
  // silence); setting one waits for a mix in progress.
  void SetSource(TSoundSource source);

protected:
  // A streaming wave plays through its own buffer; a notified one has the
  // refill thread. The wave joins its owner's list only once it is whole.
  TKSAXGenWave(TKSAX7& owner, uint32_t bytes, bool stereo, uint16_t bits, uint32_t rate, bool streaming,
               bool notified);
  // A static wave whose buffer takes `pcm` over, with its share of the budget.
  TKSAXGenWave(TKSAX7& owner, std::vector<uint8_t>& pcm, TBudgetTicket samples, bool stereo, uint16_t bits,
               uint32_t rate);

private:
  friend class TKSAX7;
  friend class TKSAXChannel;
  friend class TKSAXNotifyThread;

  // Stops the thread and frees the buffer; the wave no longer sounds.
  void Release();
  void Refill(uint32_t offset, uint32_t length);
  // Checks the buffer just made; with `notified`, starts the refill thread.
  void SetUpBuffer(bool notified);

  TKSAX7* owner_; // changed only while no refill thread runs
  TPcmFormat format_;
  uint32_t totalBytes_;
  bool streaming_;
  std::unique_ptr<TSoundBuffer> buffer_;
  TBudgetTicket samples_{TBudgetKind::SoundSamples}; // what buffer_ holds of game data
  std::atomic<TKSAXChannel*> channel_{nullptr}; // the channel playing a streaming wave
  std::mutex refillMutex_;
  TKSAXWaveEvent onRefill_; // guarded by refillMutex_
  std::unique_ptr<TKSAXNotifyThread> thread_;
};

// Sound buffers made from PCM data of the given layout.
class TKSAXWaveData final : public TKSAXGenWave {
public:
  // A static wave playing `pcm`, which it takes over with `samples`, the
  // share of the sound budget the bytes hold; without an initialised
  // component (or when the buffer cannot be made) a wave with no buffer,
  // which plays nothing.
  static std::unique_ptr<TKSAXWaveData> Create(TKSAX7& ksax, std::vector<uint8_t> pcm, TBudgetTicket samples,
                                               bool stereo, uint16_t bits, uint32_t rate);
  // A streaming wave with its notifications and refill thread.
  static std::unique_ptr<TKSAXWaveData> CreateStreaming(TKSAX7& ksax, uint32_t bytes, bool stereo, uint16_t bits,
                                                        uint32_t rate);
  // A streaming wave without a refill thread whose frames come from its
  // source at the moment the device mixes them (44.1 kHz, 16-bit stereo).
  static std::unique_ptr<TKSAXWaveData> CreatePulled(TKSAX7& ksax, uint32_t bytes);

private:
  using TKSAXGenWave::TKSAXGenWave;
};

} // namespace vel
