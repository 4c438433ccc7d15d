#pragma once
#include "platform/sound_event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vel {

class TSoundMixer;

// Linear PCM: 1 or 2 channels of 8-bit unsigned or 16-bit signed little-endian
// samples, interleaved.
struct TPcmFormat {
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * bits / 8); }
  bool Valid() const { return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 100 && rate <= 200000; }
};

// Status bits of a buffer.
constexpr uint32_t kSoundStatusPlaying = 1;
constexpr uint32_t kSoundStatusLooping = 4;

// Volume in hundredths of a decibel (-10000 silent .. 0 unchanged) and pan
// (-10000 only left .. 0 centre .. 10000 only right).
constexpr int32_t kSoundVolumeSilent = -10000;
constexpr int32_t kSoundPanLeft = -10000;
constexpr int32_t kSoundPanRight = 10000;

// Writes `frames` 44.1 kHz 16-bit stereo frames to `out`; called by the
// mixer, on its thread, with its lock held.
using TSoundSource = std::function<void(int16_t* out, uint32_t frames)>;

// A block of PCM that the device's mixer plays from a play cursor, once or
// looping, at its own volume, pan and frequency. Duplicates share the sample
// data and play independently. The mixer reads a buffer only while it mixes,
// so the write cursor (the first byte safe to overwrite) is the play cursor.
// All members may be called from any thread.
class TSoundBuffer {
public:
  ~TSoundBuffer();
  TSoundBuffer(const TSoundBuffer&) = delete;
  TSoundBuffer& operator=(const TSoundBuffer&) = delete;

  uint32_t Size() const { return size_; }
  const TPcmFormat& Format() const { return format_; }

  // Copies `count` bytes to `offset`, continuing at the start of the buffer when
  // they pass its end. False (nothing copied) when offset or count do not fit.
  bool Write(uint32_t offset, const void* data, uint32_t count);
  void Play(bool looping);
  void Stop();
  void SetPosition(uint32_t playCursor);
  void GetPosition(uint32_t& playCursor, uint32_t& writeCursor) const;
  uint32_t Status() const;
  void SetVolume(int32_t hundredthsDb);
  void SetPan(int32_t pan);
  void SetFrequency(uint32_t rate);

  std::unique_ptr<TSoundBuffer> Duplicate() const;

  // `event` is set whenever the play cursor moves past one of `positions`
  // (byte offsets) and when the buffer stops or plays to its end. nullptr ends
  // the notifications. The event must outlive the buffer or be removed first.
  void SetNotification(std::vector<uint32_t> positions, TSoundEvent* event);

  // While a source is set, the frames the buffer plays come from it at the
  // moment they are mixed (at the mix rate, whatever the frequency), not from
  // the buffer's data; the cursor still moves through the buffer. Setting a
  // new one (or none) waits for a mix in progress.
  void SetSource(TSoundSource source);

private:
  friend class TSoundMixer;
  TSoundBuffer(TSoundMixer& mixer, const TPcmFormat& format, std::shared_ptr<std::vector<uint8_t>> data);

  // Adds `frames` output frames of this buffer into `acc` (stereo, 44100 Hz).
  // Called by the mixer with its lock held; true when the notification fired.
  bool MixInto(int32_t* acc, uint32_t frames);
  void UpdateGains();
  void Advance(uint32_t frames, bool& notify);

  TSoundMixer& mixer_;
  const TPcmFormat format_;
  const uint32_t size_;
  const uint32_t block_;
  // All fields below are guarded by the mixer's lock.
  std::shared_ptr<std::vector<uint8_t>> data_;
  uint32_t position_ = 0;
  uint32_t fraction_ = 0; // 16.16 part of a source frame
  uint32_t step_ = 0;     // source frames per output frame, 16.16
  uint32_t status_ = 0;
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  int32_t gainLeft_ = 65536; // 16.16
  int32_t gainRight_ = 65536;
  std::vector<uint32_t> notifyPositions_;
  TSoundEvent* notifyEvent_ = nullptr;
  TSoundSource source_;
  std::vector<int16_t> sourced_; // the source's frames of the mix in progress
};

} // namespace vel
