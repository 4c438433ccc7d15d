/*
 * Builds the component's sound buffers and, for notified streaming waves, a thread that asks a
 * handler to refill the half of the buffer just played. A wave creates its buffer from its owner's
 * device, then registers with the owner. On destruction it is forgotten there before its thread
 * and buffer are released. The thread wakes on the buffer's notifications or after the timeout,
 * reads the cursors and calls Refill, which runs the handler under the same mutex SetOnRefill
 * takes.
 */
#include "devices/ksax_wave.h"

#include "devices/ksax7.h"
#include "platform/sjis.h"

namespace vel {

namespace {

// The thread looks at the cursors at least this often, notified or not.
constexpr uint32_t kNotifyTimeoutMs = 5;

TPcmFormat PcmFormat(bool stereo, uint16_t bits, uint32_t rate) {
  TPcmFormat format;
  format.channels = stereo ? 2 : 1;
  format.bits = bits;
  format.rate = rate;
  return format;
}

} // namespace

TKSAXNotifyThread::TKSAXNotifyThread(TKSAXGenWave& wave) : wave_(wave) {
  event_.AttachWaiter();
  thread_ = std::thread(&TKSAXNotifyThread::Run, this);
}

TKSAXNotifyThread::~TKSAXNotifyThread() {
  terminated_ = true;
  event_.Set();
  thread_.join();
}

void TKSAXNotifyThread::Run() {
  while (!terminated_) {
    event_.Wait(kNotifyTimeoutMs);
    if (terminated_) break;
    try {
      Examine();
    } catch (...) {
      // A refill that fails stops its wave, which is asked for nothing more;
      // the component hands the fault to the main thread.
      if (wave_.buffer_) wave_.buffer_->Stop();
      wave_.owner_->ReportFault(std::current_exception());
      break;
    }
  }
  event_.DetachWaiter();
}

void TKSAXNotifyThread::Examine() {
  uint32_t play = 0;
  uint32_t write = 0;
  wave_.GetPosition(play, write);
  // Both cursors at 0 are taken to mean the buffer has not started playing.
  if (play == 0 && write == 0) return;
  const uint32_t half = wave_.Half();
  // phase_ starts at 1, so the first request is for the first half, once both cursors pass it.
  // With 8000 bytes (half 4000), cursors 4100 and 4500 ask for 4000 bytes at 0 and switch to phase
  // 0; later, 100 and 600 ask for 4000 bytes at 4000 and switch back. An odd size such as 8001
  // gives the second half 4001 bytes.
  if (phase_ == 0 && play < half && write < half) {
    if (wave_.IsPlaying()) wave_.Refill(half, wave_.TotalBytes() - half);
    // The phase turns even when the wave is stopped, so that half is skipped rather than asked for
    // late.
    phase_ = 1;
  } else if (phase_ == 1 && play > half && write > half) {
    if (wave_.IsPlaying()) wave_.Refill(0, half);
    phase_ = 0;
  }
}

TKSAXGenWave::TKSAXGenWave(TKSAX7& owner, uint32_t bytes, bool stereo, uint16_t bits, uint32_t rate, bool streaming,
                           bool notified)
    : owner_(&owner), format_(PcmFormat(stereo, bits, rate)), totalBytes_(bytes), streaming_(streaming) {
  if (owner.Initialized()) {
    buffer_ = owner.Device()->CreateBuffer(format_, bytes);
    SetUpBuffer(notified);
  }
  owner.AddWave(this);
}

TKSAXGenWave::TKSAXGenWave(TKSAX7& owner, std::vector<uint8_t>& pcm, TBudgetTicket samples, bool stereo,
                           uint16_t bits, uint32_t rate)
    : owner_(&owner), format_(PcmFormat(stereo, bits, rate)), totalBytes_(static_cast<uint32_t>(pcm.size())),
      streaming_(false), samples_(std::move(samples)) {
  if (owner.Initialized()) {
    buffer_ = owner.Device()->CreateBuffer(format_, pcm);
    SetUpBuffer(false);
  }
  // Without a buffer the bytes are not held.
  if (!buffer_) samples_.Release();
  owner.AddWave(this);
}

void TKSAXGenWave::SetUpBuffer(bool notified) {
  // When the failure report returns, the wave keeps a null buffer and neither starts a thread nor
  // sets a frequency.
  if (KSAXCheckResult(buffer_ ? 0 : kSoundCallFailed, Sjis("サウンドバッファの作成に失敗しました")) != 0) return;
  if (notified) {
    // The thread is made first because the buffer signals the thread's own event at offsets 0 and
    // Half().
    thread_ = std::make_unique<TKSAXNotifyThread>(*this);
    buffer_->SetNotification({0, Half()}, &thread_->Event());
  }
  buffer_->SetFrequency(format_.rate);
}

TKSAXGenWave::~TKSAXGenWave() {
  // The owner first detaches any channel still on this wave.
  if (owner_) owner_->ForgetWave(this);
  Release();
}

void TKSAXGenWave::Release() {
  if (buffer_) {
    buffer_->Stop();
    // Notifications are cleared so the buffer stops signalling the thread's event. The thread is
    // joined before the buffer it reads is freed, and a second call finds both null.
    buffer_->SetNotification({}, nullptr);
  }
  thread_.reset();
  buffer_.reset();
}

bool TKSAXGenWave::WriteData(uint32_t offset, const void* data, uint32_t count) {
  if (!owner_ || !owner_->Initialized() || !buffer_) return false;
  const bool written = buffer_->Write(offset, data, count);
  KSAXCheckResult(written ? 0 : kSoundCallFailed, Sjis("DirectSoundBufferのロックに失敗しました"));
  return written;
}

bool TKSAXGenWave::IsPlaying() const { return buffer_ && (buffer_->Status() & kSoundStatusPlaying); }

void TKSAXGenWave::GetPosition(uint32_t& playCursor, uint32_t& writeCursor) const {
  // Zeroed first, so without a buffer the thread sees 0 and 0 and skips the check.
  playCursor = writeCursor = 0;
  if (buffer_) buffer_->GetPosition(playCursor, writeCursor);
}

void TKSAXGenWave::SetOnRefill(TKSAXWaveEvent handler) {
  std::lock_guard lock(refillMutex_);
  onRefill_ = std::move(handler);
}

void TKSAXGenWave::SetSource(TSoundSource source) {
  if (buffer_) buffer_->SetSource(std::move(source));
}

void TKSAXGenWave::Refill(uint32_t offset, uint32_t length) {
  std::lock_guard lock(refillMutex_);
  // The lock is held through the handler, which is what makes SetOnRefill wait. channel_ is read
  // atomically because the main thread changes it.
  if (onRefill_) onRefill_(TKSAXRefillRequest{*this, channel_.load(), offset, length});
}

std::unique_ptr<TKSAXWaveData> TKSAXWaveData::Create(TKSAX7& ksax, std::vector<uint8_t> pcm, TBudgetTicket samples,
                                                     bool stereo, uint16_t bits, uint32_t rate) {
  // Uses new because the constructors are not public.
  return std::unique_ptr<TKSAXWaveData>(new TKSAXWaveData(ksax, pcm, std::move(samples), stereo, bits, rate));
}

std::unique_ptr<TKSAXWaveData> TKSAXWaveData::CreateStreaming(TKSAX7& ksax, uint32_t bytes, bool stereo,
                                                              uint16_t bits, uint32_t rate) {
  return std::unique_ptr<TKSAXWaveData>(new TKSAXWaveData(ksax, bytes, stereo, bits, rate, true, true));
}

std::unique_ptr<TKSAXWaveData> TKSAXWaveData::CreatePulled(TKSAX7& ksax, uint32_t bytes) {
  return std::unique_ptr<TKSAXWaveData>(new TKSAXWaveData(ksax, bytes, true, 16, 44100, true, false));
}

} // namespace vel
