#pragma once
#include "base/budget.h"
#include "base/stream.h"
#include "devices/agc.h"
#include "devices/ogg_equalizer.h"
#include "devices/ogg_loop_tags.h"
#include "devices/wuvorbis_api.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// Output PCM of every stream: 44100 Hz, 16-bit, stereo.
constexpr uint32_t kOggBytesPerSecond = 176400;
// Volume 1.0 in the fixed-point volume ramp.
constexpr int32_t kOggUnityVolume = 722534400; // 2822400 * 256

// One open Ogg Vorbis stream decoded block by block into 44.1 kHz 16-bit stereo
// through the global "DLL\wuvorbis.dll" binding, with its loop points, volume
// ramp, master and group levels. For playback the stream decodes a little
// ahead into its ring buffer, and the mixer pulls small periods from it as the
// device plays them; the volume and levels are applied as a period is pulled,
// so changes are heard at once. Pulls run on the device's mixing thread while
// the main thread opens, seeks and changes levels: every member takes the
// object's lock, so all of its state is guarded by `mutex_`.
class TOggData {
public:
  // A closed stream with a ring buffer of `bufferBytes` (whole frames) for what it decodes ahead.
  explicit TOggData(uint32_t bufferBytes);
  ~TOggData();
  TOggData(const TOggData&) = delete;
  TOggData& operator=(const TOggData&) = delete;

  // Closes, then opens `stream` (taken over; freed on failure). False when the
  // binding is not loaded or the data is not Ogg Vorbis.
  bool Open(std::unique_ptr<TStream> stream);
  void Close();
  void Play(bool loop);
  void ClearPlayFlags();
  // Clears the play flags, rewinds, zeroes the loop counters and the ring buffer.
  void Stop();

  // 0 not opened, 1 opened and not playing, 2 playing once, 3 playing looped.
  int GetStatus();
  // GetStatus while playing, else the status seen by the last fill.
  int GetPlayState();

  void SeekTime(double seconds);
  // Decoder time in seconds; 0 with nothing open.
  double GetTime();
  // The stream time of the next frame to be pulled (the one the device plays
  // next), within 0 .. total.
  double GetElapsed();

  void SetVolume(double volume) { FadeTo(0, volume); }
  // Moves the volume (0 .. 2.0) to `volume` over `seconds`.
  void FadeTo(double seconds, double volume);
  double GetVolume();
  double GetTargetVolume();
  void SetMasterLevel(double level);
  void SetGroupLevel(double level);

  // The next `bytes` (whole frames, at most the ring buffer's size) of
  // playback with the volume and levels applied, decoding ahead as needed;
  // nullptr while nothing plays. Valid until the next pull.
  const uint8_t* Pull(uint32_t bytes);

  // Mean level of the 256 frames pulled last: channel 0 left, 1 right, other
  // both; 0 .. 1.
  float GetLevel(int channel);
  // Seeks to 0.2 s before the first 256 samples whose mean magnitude exceeds `threshold`.
  void SkipSilence(int threshold);
  // The lines of comment `field` (split at CR LF).
  std::vector<std::string> GetCommentLines(std::string_view field);

  // Equaliser (Seconds > 0 glides) and automatic gain.
  void SetBandGain(int band, float gain, float seconds);
  float GetBandGain(int band);
  void SetEQCurve3(float p0, float p1, float p2, float p3, float seconds);
  void SetEQCurve7(const std::array<float, 8>& points, float seconds);
  void SetAGCParams(int32_t target, int32_t floor, float rate, float startGain);
  // Target 30000 * level, floor 800, rate 0.02, start gain 1.0; 0 switches it off.
  void SetAGCLevel(double level);

  // Decodes `bytes` of output into `dest` at once (past the ring buffer),
  // honouring loops, equalising and applying the automatic gain and the
  // levels; returns the bytes decoded, 0 when stopped (dest is then silence).
  int32_t Fill(uint8_t* dest, uint32_t bytes);

  // Stream information (Shift-JIS comments).
  int Channels();
  uint32_t Rate();
  int64_t PcmFrames();
  double TotalSeconds();
  int64_t TotalBytes();
  // Bytes of 44.1 kHz stereo output of the whole stream, each link converted
  // from its own layout.
  int64_t OutputBytes();
  std::string Vendor();
  std::vector<std::string> Comments();
  TOggLoopTable Loops();

private:
  static size_t ReadCallback(void* buffer, size_t size, size_t count, void* self) noexcept;
  static int SeekCallback(void* self, ogg_int64_t offset, int whence) noexcept;
  static int CloseCallback(void* self) noexcept;
  static long TellCallback(void* self) noexcept;

  // A run of decoded bytes in the ring buffer that is continuous in stream time.
  struct TSegment {
    double start; // stream time of its first frame
    uint32_t bytes;
  };

  int StatusLocked() const;
  void CloseLocked();
  void StopLocked();
  // Forgets what was decoded ahead; with `rewind`, the decoder goes back to
  // the frame the device plays next.
  void DiscardAheadLocked(bool rewind);
  double HeardLocked();
  void ReadStreamInfo();
  std::vector<std::string> CommentLinesLocked(std::string_view field) const;
  int32_t ReadPCM(uint8_t* dest, uint32_t bytes);
  int32_t ReadBlock(uint8_t* dest, uint32_t bytes);
  // Loops, decoding, equaliser and automatic gain of one block.
  int32_t DecodeLocked(uint8_t* dest, uint32_t bytes);
  void DecodeAheadLocked(uint32_t bytes);
  int32_t FillLocked(uint8_t* dest, uint32_t bytes);
  void ApplyLevels(uint8_t* block, uint32_t bytes);

  std::mutex mutex_;
  std::unique_ptr<TStream> source_; // read by the decoder, freed by its close callback
  OggVorbis_File decoder_{};
  std::array<uint8_t, 4096> conversion_{};
  std::vector<uint8_t> ring_;
  uint32_t ringRead_ = 0;     // offset of the next byte to pull
  uint32_t ringFilled_ = 0;   // bytes decoded ahead from there
  std::deque<TSegment> segments_; // the ring's filled bytes, in order
  bool tracking_ = false;     // the decoding in progress fills the ring
  std::vector<uint8_t> pulled_; // the last pull's output
  std::array<uint8_t, 1024> recent_{}; // the first 256 frames of the last pull
  bool opened_ = false;
  bool playing_ = false;
  bool looping_ = false;
  bool ended_ = false; // the decoder reached the end: what is ahead is the last of it
  int state_ = 0;
  std::array<int32_t, kOggLoopSlots> loopCounters_{};
  int32_t volume_ = kOggUnityVolume;
  int32_t targetVolume_ = kOggUnityVolume;
  int32_t volumeStep_ = 0;
  int32_t masterLevel_ = 255;
  int32_t groupLevel_ = 255;
  int channels_ = 0;
  uint32_t rate_ = 0;
  std::string vendor_;
  std::vector<std::string> comments_;
  int64_t pcmFrames_ = 0;
  double totalSeconds_ = 0;
  int64_t totalBytes_ = 0;
  int64_t outputBytes_ = 0;
  bool mixedLinks_ = false;   // the links differ in rate or channels
  uint32_t maxExpansion_ = 1; // output bytes per decoded byte, at most, over the links
  TOggLoopTable loops_{};
  TOggEqualizer eq_;
  TAGC agc_;
};

// A whole sound decoded to 44.1 kHz 16-bit stereo, with the share of the
// sound budget its bytes hold. Empty when it could not be decoded; then
// `overBudget` says whether the budget refused it.
struct TDecodedSound {
  std::vector<uint8_t> pcm;
  TBudgetTicket samples{TBudgetKind::SoundSamples};
  bool overBudget = false;
};

// Decodes a whole Ogg Vorbis stream at volume 1.0, padded with silence to at
// least 32768 bytes and to a multiple of 1024. The buffer grows with what
// decodes, each growth reserved first, so a length the file only declares
// costs nothing; decoding stops at the declared length (loops included) and
// refuses a stream that declares more than 256 MB.
TDecodedSound DecodeOggWhole(TStream& stream);

// DecodeOggWhole as a stream, for the cache of decoded sounds, which holds
// them to its own limit; nullptr when it does not decode.
std::unique_ptr<TMemoryStream> DecodeOggToStream(TStream& stream);

} // namespace vel
