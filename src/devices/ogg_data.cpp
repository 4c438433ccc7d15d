/*
 * Decodes Ogg Vorbis data through the loaded vorbisfile library into 44.1 kHz 16-bit stereo bytes,
 * either streamed to a sound device or decoded whole into memory. All state is guarded by mutex_,
 * and each public method takes it. The streaming path runs Pull → DecodeAheadLocked → DecodeLocked
 * → ReadBlock → ReadPCM → ConvertLayout into a ring, then ApplyLevels scales what is handed out.
 * Segments record the decoder time of the bytes still in the ring, so elapsed time and rewinds
 * follow what is heard rather than what was decoded. Open must succeed before anything plays;
 * DecodeOggWhole drives Fill instead of the ring.
 */
#include "devices/ogg_data.h"

#include "base/sjis_text.h"
#include "devices/pcm16.h"
#include "devices/vorbis_file_dll.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vel {

namespace {

// volume_ / kVolumePerLevel gives a level where 256 is unity; the 0..2 volume range maps to
// 0..512, so 0.5 gives 128.
constexpr int32_t kVolumePerLevel = 2822400; // kOggUnityVolume / 256
// Largest whole-file decode: about 25 minutes of sound.
constexpr int64_t kMaxDecodedBytes = 256 << 20;
// Playback decodes ahead at least this much at a time (about 46 ms).
constexpr uint32_t kDecodeAheadBytes = 8192;
constexpr uint32_t kRecentBytes = 1024; // the 256 frames the level is taken from
// The longest stream taken at its word, about 290 days at 44.1 kHz: a damaged
// page can claim any length, and the byte counts of a longer one overflow.
constexpr int64_t kMaxStreamFrames = int64_t{1} << 40;

// A negative total (an error from the library) counts as an empty stream.
int64_t StreamFrames(int64_t frames) { return std::clamp<int64_t>(frames, 0, kMaxStreamFrames); }

// Output bytes per decoded byte of a layout (rate * 10 + channels); 0 for a
// layout the streams cannot play.
uint32_t Expansion(uint32_t layout) {
  // A layout is rate * 10 + channels. For example, 22050 Hz mono is 220501: each sample becomes
  // left and right, and each frame is then doubled, which makes 4 output bytes per decoded byte.
  switch (layout) {
  case 441002: return 1;
  case 441001:
  case 220502: return 2;
  case 220501: return 4;
  default: return 0;
  }
}

// Converts `got` decoded bytes of `layout` in `from` to 44.1 kHz stereo in `dest`.
void ConvertLayout(uint32_t layout, const uint8_t* from, long got, uint8_t* dest) {
  // dest must have room for got * Expansion(layout) bytes. An odd trailing byte, or a partial
  // frame in the 220502 case, is dropped.
  switch (layout) {
  case 441002:
    std::memcpy(dest, from, static_cast<size_t>(got));
    break;
  case 441001: // each sample to both sides
    for (long i = 0; i + 1 < got; i += 2) {
      std::memcpy(dest + 2 * i, from + i, 2);
      std::memcpy(dest + 2 * i + 2, from + i, 2);
    }
    break;
  case 220502: // each frame twice
    for (long i = 0; i + 3 < got; i += 4) {
      std::memcpy(dest + 2 * i, from + i, 4);
      std::memcpy(dest + 2 * i + 4, from + i, 4);
    }
    break;
  case 220501: // each sample becomes two stereo frames
    for (long i = 0; i + 1 < got; i += 2)
      for (int k = 0; k < 4; ++k) std::memcpy(dest + 4 * i + 2 * k, from + i, 2);
    break;
  }
}


} // namespace

// The ring holds whole 4-byte frames only, so 44101 bytes becomes 44100. CloseLocked reapplies the
// same AGC parameters.
TOggData::TOggData(uint32_t bufferBytes) : ring_(bufferBytes - bufferBytes % 4), agc_(bufferBytes / 2) { agc_.SetParams(0, 800, 0.02f, 1.0f); }

TOggData::~TOggData() {
  // The lock keeps a device thread inside Pull or Fill from seeing the decoder half torn down.
  std::lock_guard lock(mutex_);
  CloseLocked();
}

// The callbacks are noexcept because they are called from C code, so exceptions are turned into
// the library's failure values. Here a result of 0 reads as end of data.
size_t TOggData::ReadCallback(void* buffer, size_t size, size_t count, void* self) noexcept {
  auto* data = static_cast<TOggData*>(self);
  if (size == 0 || count == 0 || !data->source_) return 0;
  try {
    return data->source_->Read(buffer, size * count);
  } catch (...) {
    return 0;
  }
}

int TOggData::SeekCallback(void* self, ogg_int64_t offset, int whence) noexcept {
  auto* data = static_cast<TOggData*>(self);
  if (!data->source_) return -1;
  // Any whence other than SEEK_SET and SEEK_CUR is taken as SEEK_END.
  const TSeekOrigin origin = whence == SEEK_SET   ? TSeekOrigin::Begin
                             : whence == SEEK_CUR ? TSeekOrigin::Current
                                                  : TSeekOrigin::End;
  try {
    const int64_t target = (origin == TSeekOrigin::Begin ? 0
                            : origin == TSeekOrigin::Current ? data->source_->Position()
                                                             : data->source_->Size()) + offset;
    // A target before the start or past the end is refused rather than clamped, and the library
    // treats it as a failed seek.
    if (target < 0 || target > data->source_->Size()) return -1;
    data->source_->Seek(target, TSeekOrigin::Begin);
    return 0;
  } catch (...) {
    return -1;
  }
}

int TOggData::CloseCallback(void* self) noexcept {
  // The library calls this from clear. CloseLocked still resets source_ afterwards for the case
  // where clear was not reached.
  static_cast<TOggData*>(self)->source_.reset();
  return 0;
}

long TOggData::TellCallback(void* self) noexcept {
  auto* data = static_cast<TOggData*>(self);
  if (!data->source_) return -1;
  try {
    return static_cast<long>(data->source_->Position());
  } catch (...) {
    return -1;
  }
}

bool TOggData::Open(std::unique_ptr<TStream> stream) {
  std::lock_guard lock(mutex_);
  // Any stream already open is closed first, so Open may be called again on the same object.
  CloseLocked();
  const TVorbisFileDLL* dll = VorbisFileDLL();
  if (!stream || !dll) return false;
  source_ = std::move(stream);
  const ov_callbacks callbacks{&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
  if (dll->open_callbacks(this, &decoder_, nullptr, 0, callbacks) < 0) {
    source_.reset();
    // decoder_ is wiped and opened_ stays false, so CloseLocked never calls clear on a failed
    // open.
    decoder_ = OggVorbis_File{};
    return false;
  }
  // A seekable chained file may be left at a later link once its links are
  // scanned: playback starts at the first.
  if (dll->seekable(&decoder_)) dll->pcm_seek(&decoder_, 0);
  ReadStreamInfo();
  // Loop points come from the COMMENT tag lines and are converted using the stream's rate, so this
  // must follow ReadStreamInfo.
  loops_ = ParseLoopTags(CommentLinesLocked("COMMENT"), rate_);
  opened_ = true;
  return true;
}

// mixedLinks_ and outputBytes_ are accumulated here, which relies on CloseLocked having reset
// them.
void TOggData::ReadStreamInfo() {
  const TVorbisFileDLL& dll = *VorbisFileDLL();
  const auto toSjis = [](const char* text) {
    const std::string utf8 = text ? text : "";
    // When conversion fails, the raw UTF-8 text is kept.
    return Utf8ToSjis(utf8).value_or(utf8);
  };
  if (vorbis_comment* comment = dll.comment(&decoder_, -1)) {
    vendor_ = toSjis(comment->vendor);
    for (int i = 0; i < comment->comments; ++i) {
      const char* text = comment->user_comments[i];
      const int length = comment->comment_lengths ? comment->comment_lengths[i] : 0;
      // A comment with no length array becomes an empty string. Text is cut at its first NUL.
      comments_.push_back(toSjis(text ? std::string(text, length).c_str() : ""));
    }
  }
  if (vorbis_info* info = dll.info(&decoder_, -1)) {
    channels_ = info->channels;
    rate_ = info->rate > 0 ? static_cast<uint32_t>(info->rate) : 0;
  }
  pcmFrames_ = StreamFrames(dll.pcm_total(&decoder_, -1));
  totalSeconds_ = std::max(dll.time_total(&decoder_, -1), 0.0);
  // totalBytes_ is the stream's own frame count at 4 bytes a frame. outputBytes_ instead counts
  // bytes after conversion to 44.1 kHz.
  totalBytes_ = pcmFrames_ * 4;
  // Each link of a chain is converted from its own layout; a link the streams
  // cannot play ends the stream where it begins.
  const uint32_t first = rate_ * 10 + static_cast<uint32_t>(channels_);
  // maxExpansion_ is never below 1, so ReadPCM's division is defined even when the first layout
  // cannot be played.
  maxExpansion_ = std::max(Expansion(first), 1u);
  // An unseekable stream only reports its current link, so it is counted as one.
  const long links = dll.seekable(&decoder_) ? std::max(dll.streams(&decoder_), 1L) : 1;
  for (int link = 0; link < links; ++link) {
    const vorbis_info* info = dll.info(&decoder_, link);
    const uint32_t layout = info ? static_cast<uint32_t>(info->rate) * 10 + static_cast<uint32_t>(info->channels) : 0;
    const uint32_t expansion = Expansion(layout);
    mixedLinks_ = mixedLinks_ || layout != first;
    // The loop stops before adding the unplayable link's frames, so outputBytes_ ends where
    // ReadBlock will end the stream.
    if (expansion == 0) break;
    maxExpansion_ = std::max(maxExpansion_, expansion);
    const int64_t frames = links == 1 ? pcmFrames_ : StreamFrames(dll.pcm_total(&decoder_, link));
    // Only the rate doubles the byte count, because frames * 4 already assumes stereo: 1000 frames
    // at 22050 Hz mono add 8000 bytes. The cap keeps the sum bounded.
    outputBytes_ = std::min(outputBytes_ + frames * 4 * (layout / 10 == 22050 ? 2 : 1), kMaxStreamFrames * 8);
  }
}

void TOggData::Close() {
  std::lock_guard lock(mutex_);
  CloseLocked();
}

void TOggData::CloseLocked() {
  // As Stop, without rewinding a decoder that is about to be cleared.
  playing_ = looping_ = false;
  loopCounters_ = {};
  comments_.clear();
  vendor_.clear();
  channels_ = 0;
  rate_ = 0;
  pcmFrames_ = 0;
  totalSeconds_ = 0;
  totalBytes_ = 0;
  outputBytes_ = 0;
  mixedLinks_ = false;
  maxExpansion_ = 1;
  // The ring is emptied without a seek, because clear follows and a seek on a closed decoder must
  // not happen.
  DiscardAheadLocked(false);
  recent_ = {};
  if (opened_) VorbisFileDLL()->clear(&decoder_);
  opened_ = false;
  source_.reset();
  decoder_ = OggVorbis_File{};
  std::fill(ring_.begin(), ring_.end(), 0);
  loops_ = {};
  agc_.Reset();
  agc_.SetParams(0, 800, 0.02f, 1.0f);
}

void TOggData::Play(bool loop) {
  std::lock_guard lock(mutex_);
  // A stream still playing out its end starts again from the beginning.
  if (ended_) DiscardAheadLocked(false);
  playing_ = true;
  looping_ = loop;
}

void TOggData::ClearPlayFlags() {
  std::lock_guard lock(mutex_);
  // The decoder is rewound to the time heard, so a later Play resumes there rather than at the
  // point decoding had reached.
  DiscardAheadLocked(true);
  recent_ = {};
  playing_ = looping_ = false;
}

void TOggData::Stop() {
  std::lock_guard lock(mutex_);
  StopLocked();
}

void TOggData::StopLocked() {
  playing_ = looping_ = false;
  // Stop rewinds to 0 and resets loop counts, unlike ClearPlayFlags.
  if (opened_) VorbisFileDLL()->time_seek(&decoder_, 0);
  loopCounters_ = {};
  DiscardAheadLocked(false);
  std::fill(ring_.begin(), ring_.end(), 0);
  recent_ = {};
}

void TOggData::DiscardAheadLocked(bool rewind) {
  // The rewind happens only when the ring holds bytes, because otherwise the decoder is already at
  // the heard time.
  if (rewind && opened_ && ringFilled_ > 0 && VorbisFileDLL()->seekable(&decoder_))
    VorbisFileDLL()->time_seek(&decoder_, HeardLocked());
  ringRead_ = ringFilled_ = 0;
  segments_.clear();
  ended_ = false;
}

double TOggData::HeardLocked() {
  // The front segment's start is the decoder time of the oldest byte still in the ring. With no
  // segments, the next byte decoded is the next one heard.
  return segments_.empty() ? VorbisFileDLL()->time_tell(&decoder_) : segments_.front().start;
}

int TOggData::StatusLocked() const {
  // 0 means closed, 1 open but stopped, 2 playing, 3 playing and looping.
  if (!opened_) return 0;
  if (!playing_) return 1;
  return looping_ ? 3 : 2;
}

int TOggData::GetStatus() {
  std::lock_guard lock(mutex_);
  return StatusLocked();
}

int TOggData::GetPlayState() {
  std::lock_guard lock(mutex_);
  // When stopped, this gives state_ as captured at the start of the last Pull or Fill. A stream
  // that ended during that call still reports its playing state until the next one.
  return playing_ ? StatusLocked() : state_;
}

void TOggData::SeekTime(double seconds) {
  std::lock_guard lock(mutex_);
  if (!opened_) return;
  seconds = std::clamp(seconds, 0.0, totalSeconds_);
  DiscardAheadLocked(false);
  // The decoder takes the sample at or before a time; half a sample on makes
  // it the nearest, so a position saved as a float resumes on its own sample.
  const double nearest = rate_ > 0 ? seconds + 0.5 / rate_ : seconds;
  if (VorbisFileDLL()->seekable(&decoder_))
    VorbisFileDLL()->time_seek(&decoder_, nearest < totalSeconds_ ? nearest : seconds);
}

double TOggData::GetTime() {
  std::lock_guard lock(mutex_);
  // This is the decoder's position, which runs ahead of what is heard by the ring's contents. Use
  // GetElapsed for heard time.
  return opened_ ? static_cast<float>(VorbisFileDLL()->time_tell(&decoder_)) : 0.0;
}

double TOggData::GetElapsed() {
  std::lock_guard lock(mutex_);
  if (!opened_) return 0;
  return std::clamp(HeardLocked(), 0.0, totalSeconds_);
}

void TOggData::FadeTo(double seconds, double volume) {
  std::lock_guard lock(mutex_);
  volume = std::clamp(volume, 0.0, 2.0);
  targetVolume_ = static_cast<int32_t>(volume * kOggUnityVolume);
  if (seconds < 0.01) {
    volume_ = targetVolume_;
    volumeStep_ = 0;
    return;
  }
  const double difference = static_cast<double>(targetVolume_) - volume_;
  // The difference is spread over seconds * 44100 frames: a 1 s fade moves the volume by
  // difference / 44100 each frame.
  volumeStep_ = static_cast<int32_t>(std::lround(difference / (seconds * 44100)));
  // A step too small to count still moves the volume one unit a frame.
  if (volumeStep_ == 0 && difference != 0) volumeStep_ = difference > 0 ? 1 : -1;
}

double TOggData::GetVolume() {
  std::lock_guard lock(mutex_);
  return static_cast<double>(volume_) / kOggUnityVolume;
}

double TOggData::GetTargetVolume() {
  std::lock_guard lock(mutex_);
  return static_cast<double>(targetVolume_) / kOggUnityVolume;
}

void TOggData::SetMasterLevel(double level) {
  std::lock_guard lock(mutex_);
  // Levels are 0..255, where 255 is full.
  masterLevel_ = static_cast<int32_t>(std::lround(std::clamp(level, 0.0, 1.0) * 255));
}

void TOggData::SetGroupLevel(double level) {
  std::lock_guard lock(mutex_);
  groupLevel_ = static_cast<int32_t>(std::lround(std::clamp(level, 0.0, 1.0) * 255));
}

// The result points into pulled_ and stays valid only until the next Pull. bytes is rounded down
// to whole frames and capped at the ring size; null means nothing is playing.
const uint8_t* TOggData::Pull(uint32_t bytes) {
  std::lock_guard lock(mutex_);
  bytes = std::min(bytes - bytes % 4, static_cast<uint32_t>(ring_.size()));
  state_ = StatusLocked();
  // A volume and a target both under 1% of unity count as silence.
  if (playing_ && volume_ < kOggUnityVolume / 100 && targetVolume_ < kOggUnityVolume / 100) {
    // A fade to silence ends the sound where it is heard.
    DiscardAheadLocked(true);
    playing_ = looping_ = false;
  }
  if (!opened_ || !playing_) {
    recent_ = {};
    return nullptr;
  }
  // A decode stops at the ring's end, so a second pass fills from its start. The no-progress check
  // ends the loop on a stream that yields nothing.
  while (ringFilled_ < bytes && !ended_) {
    const uint32_t before = ringFilled_;
    DecodeAheadLocked(bytes - ringFilled_);
    if (ringFilled_ == before) break;
  }
  pulled_.resize(bytes);
  const uint32_t taken = std::min(bytes, ringFilled_);
  const auto size = static_cast<uint32_t>(ring_.size());
  // A read that wraps past the ring's end is copied in two parts.
  const uint32_t first = std::min(taken, size - ringRead_);
  std::memcpy(pulled_.data(), ring_.data() + ringRead_, first);
  std::memcpy(pulled_.data() + first, ring_.data(), taken - first);
  // A shortfall at the end of a stream is handed out as silence.
  std::memset(pulled_.data() + taken, 0, bytes - taken);
  ringRead_ = (ringRead_ + taken) % size;
  ringFilled_ -= taken;
  // Taking n bytes from a segment moves its start on by n / kOggBytesPerSecond seconds, so heard
  // time advances with the device.
  for (uint32_t left = taken; left > 0 && !segments_.empty();) {
    TSegment& segment = segments_.front();
    const uint32_t n = std::min(left, segment.bytes);
    segment.bytes -= n;
    segment.start += static_cast<double>(n) / kOggBytesPerSecond;
    left -= n;
    if (segment.bytes == 0) segments_.pop_front();
  }
  ApplyLevels(pulled_.data(), bytes);
  // recent_ keeps the last 1024 leveled bytes. A shorter pull shifts the older bytes left and
  // appends the new ones.
  if (bytes >= kRecentBytes) {
    std::memcpy(recent_.data(), pulled_.data(), kRecentBytes);
  } else {
    std::memmove(recent_.data(), recent_.data() + bytes, kRecentBytes - bytes);
    std::memcpy(recent_.data() + kRecentBytes - bytes, pulled_.data(), bytes);
  }
  // Playback stops only once the ring is drained, so the stream's tail is still heard.
  if (ended_ && ringFilled_ == 0) {
    // The last of the stream has been handed to the device.
    playing_ = looping_ = false;
    ended_ = false;
  }
  return pulled_.data();
}

void TOggData::DecodeAheadLocked(uint32_t bytes) {
  const auto size = static_cast<uint32_t>(ring_.size());
  const uint32_t at = (ringRead_ + ringFilled_) % size;
  // At least kDecodeAheadBytes are decoded, but never more than the free space or the room before
  // the ring's end.
  uint32_t count = std::min(std::max(bytes, kDecodeAheadBytes), size - ringFilled_);
  count = std::min(count, size - at); // the rest goes in at the ring's start next time
  count -= count % 4;
  // tracking_ makes ReadBlock record segments only for ring decodes, not for Fill.
  tracking_ = true;
  const int32_t decoded = DecodeLocked(ring_.data() + at, count);
  tracking_ = false;
  ringFilled_ += static_cast<uint32_t>(std::max(decoded, 0));
}

float TOggData::GetLevel(int channel) {
  std::lock_guard lock(mutex_);
  int64_t left = 0;
  int64_t right = 0;
  for (uint32_t i = 0; i < kRecentBytes; i += 4) {
    left += std::abs(ReadPcm16(&recent_[i]));
    right += std::abs(ReadPcm16(&recent_[i + 2]));
  }
  left /= 256;
  right /= 256;
  // Each side is the mean absolute sample of 256 frames as a fraction of full scale. Any other
  // channel value gives the mean of both sides.
  if (channel == 0) return left / 32768.0f;
  if (channel == 1) return right / 32768.0f;
  return (left + right) / 65536.0f;
}

// The scan steps forward in 0.2 s hops, reading 512 bytes (256 samples) at each. It stops at the
// first block whose mean absolute sample exceeds threshold, then backs up 0.2 s: found at 1.4 s,
// playback resumes at 1.2 s.
void TOggData::SkipSilence(int threshold) {
  std::lock_guard lock(mutex_);
  if (!opened_) return;
  DiscardAheadLocked(true);
  const TVorbisFileDLL& dll = *VorbisFileDLL();
  double t = dll.time_tell(&decoder_);
  std::array<uint8_t, 512> samples;
  while (t < totalSeconds_) {
    int bitstream = 0;
    const long got = dll.read(&decoder_, reinterpret_cast<char*>(samples.data()), 512, 0, 2, 1, &bitstream);
    if (got <= 0) { // nothing more to hear
      t = totalSeconds_;
      break;
    }
    int64_t sum = 0;
    for (long i = 0; i + 1 < got; i += 2) sum += std::abs(ReadPcm16(&samples[i]));
    if (sum / 256 > threshold) break;
    t += 0.2;
    dll.time_seek(&decoder_, t);
  }
  // Silence reaching to within 0.2 s of the end restarts from 0.
  if (t > totalSeconds_ - 0.2) t = 0;
  t = std::max(t - 0.2, 0.0);
  dll.time_seek(&decoder_, t);
}

std::vector<std::string> TOggData::GetCommentLines(std::string_view field) {
  std::lock_guard lock(mutex_);
  return CommentLinesLocked(field);
}

// Only the first comment whose name before '=' passes SJISSameText with field is used. Its value
// is split at CRLF, and an empty piece after a final CRLF is dropped.
std::vector<std::string> TOggData::CommentLinesLocked(std::string_view field) const {
  std::vector<std::string> lines;
  for (const std::string& comment : comments_) {
    const size_t equals = comment.find('=');
    if (equals == std::string::npos || !SJISSameText(std::string_view(comment).substr(0, equals), field)) continue;
    const std::string_view value = std::string_view(comment).substr(equals + 1);
    size_t start = 0;
    for (size_t end; (end = value.find("\r\n", start)) != std::string_view::npos; start = end + 2)
      lines.emplace_back(value.substr(start, end - start));
    if (start < value.size()) lines.emplace_back(value.substr(start));
    break;
  }
  return lines;
}

// The read arguments ask for little-endian, 2-byte, signed samples. The result is output bytes, or
// -1 for a layout that cannot play.
int32_t TOggData::ReadPCM(uint8_t* dest, uint32_t bytes) {
  const TVorbisFileDLL& dll = *VorbisFileDLL();
  int bitstream = 0;
  const auto read = [&](uint8_t* into, uint32_t length) {
    return dll.read(&decoder_, reinterpret_cast<char*>(into), static_cast<int>(length), 0, 2, 1, &bitstream);
  };
  uint32_t layout = rate_ * 10 + static_cast<uint32_t>(channels_);
  // A single-layout 44.1 kHz stereo stream is read straight into dest.
  if (!mixedLinks_ && layout == 441002) return static_cast<int32_t>(read(dest, bytes));
  if (!mixedLinks_ && Expansion(layout) == 0) return -1;
  // Never more than the layout that expands most can turn into `bytes`: the
  // link a read comes from is known only afterwards.
  const long got = read(conversion_.data(), std::min(bytes / maxExpansion_, static_cast<uint32_t>(conversion_.size())));
  if (got <= 0) return static_cast<int32_t>(got);
  if (mixedLinks_) {
    const vorbis_info* info = dll.info(&decoder_, bitstream);
    layout = info ? static_cast<uint32_t>(info->rate) * 10 + static_cast<uint32_t>(info->channels) : 0;
  }
  const uint32_t expansion = Expansion(layout);
  if (expansion == 0) return -1;
  ConvertLayout(layout, conversion_.data(), got, dest);
  return static_cast<int32_t>(got * expansion);
}

int32_t TOggData::ReadBlock(uint8_t* dest, uint32_t bytes) {
  // Only whole output frames are asked of the decoder; a partial frame at the
  // end of the block stays silent.
  const uint32_t whole = bytes - bytes % 4;
  std::memset(dest + whole, 0, bytes - whole);
  uint32_t produced = 0;
  bool rewound = false;
  // Each read appends after the last. A short read from the library just loops again.
  while (produced < whole) {
    const double at = tracking_ ? VorbisFileDLL()->time_tell(&decoder_) : 0.0;
    const int32_t got = ReadPCM(dest + produced, whole - produced);
    if (got < 0) {
      // A layout the streams cannot play: the stream ends here.
      ended_ = true;
      loopCounters_ = {};
      VorbisFileDLL()->time_seek(&decoder_, 0);
      std::memset(dest + produced, 0, bytes - produced);
      // Bytes already produced are kept and returned; only an empty block returns the error.
      return produced > 0 ? static_cast<int32_t>(produced) : got;
    }
    if (got == 0) {
      // A looping stream that yields nothing right after rewinding never will:
      // it stops instead of spinning here.
      const bool stop = !looping_ || rewound;
      VorbisFileDLL()->time_seek(&decoder_, 0);
      rewound = true;
      if (stop) {
        ended_ = true;
        std::memset(dest + produced, 0, bytes - produced);
        return static_cast<int32_t>(produced);
      }
      continue;
    }
    rewound = false;
    if (tracking_) {
      // A read continues the last segment when that segment's end time matches the decoder time
      // within 1e-6 s. After a seek or a loop jump, a new segment starts.
      const bool continues = !segments_.empty() &&
                             std::abs(segments_.back().start +
                                          static_cast<double>(segments_.back().bytes) / kOggBytesPerSecond - at) < 1e-6;
      if (continues) segments_.back().bytes += static_cast<uint32_t>(got);
      else segments_.push_back(TSegment{at, static_cast<uint32_t>(got)});
    }
    produced += static_cast<uint32_t>(got);
  }
  return static_cast<int32_t>(produced);
}

int32_t TOggData::Fill(uint8_t* dest, uint32_t bytes) {
  std::lock_guard lock(mutex_);
  return FillLocked(dest, bytes);
}

// Unlike Pull, this decodes straight into dest with no ring or segments, and an end stops playback
// at once.
int32_t TOggData::FillLocked(uint8_t* dest, uint32_t bytes) {
  state_ = StatusLocked();
  if (volume_ < kOggUnityVolume / 100 && targetVolume_ < kOggUnityVolume / 100) playing_ = looping_ = false;
  if (!opened_ || !playing_) {
    std::memset(dest, 0, bytes);
    return 0;
  }
  const int32_t result = DecodeLocked(dest, bytes);
  if (ended_) {
    playing_ = looping_ = false;
    ended_ = false;
  }
  // Levels scale the whole block; bytes past the result are already silent.
  if (result <= 0) return 0;
  ApplyLevels(dest, bytes);
  return result;
}

// Loop slots are checked in order, and the first whose end falls inside this block and which still
// has repeats left (-1 means endless) is used. The block is read up to the loop end, the decoder
// seeks to the loop start, and the rest is read. Only one jump happens per block.
int32_t TOggData::DecodeLocked(uint8_t* dest, uint32_t bytes) {
  const TVorbisFileDLL& dll = *VorbisFileDLL();
  const double t = dll.time_tell(&decoder_);
  int32_t result = 0;
  bool jumped = false;
  for (int slot = 0; slot < kOggLoopSlots && !jumped; ++slot) {
    const TOggLoop& loop = loops_[slot];
    if (loop.end < t) {
      // Once playback has passed a loop's end, its count starts anew for the next time it is
      // reached.
      loopCounters_[slot] = 0;
      continue;
    }
    if (t + static_cast<double>(bytes) / kOggBytesPerSecond < loop.end) continue;
    if (loop.count != -1 && loopCounters_[slot] >= loop.count) continue;
    if (loop.count != -1) ++loopCounters_[slot];
    // Read up to the loop end (to the nearest whole frame), jump, read the rest.
    const double toEnd = std::round((loop.end - t) * kOggBytesPerSecond / 4) * 4;
    const auto n = static_cast<uint32_t>(std::clamp(toEnd, 0.0, static_cast<double>(bytes - bytes % 4)));
    result = ReadBlock(dest, n);
    if (result >= 0 && !ended_) {
      dll.time_seek(&decoder_, loop.start);
      const int32_t rest = ReadBlock(dest + n, bytes - n);
      result = rest < 0 ? rest : result + rest;
    } else if (result >= 0) {
      // The stream ended before the loop end, so the rest of the block is silent.
      std::memset(dest + n, 0, bytes - n);
    }
    jumped = true;
  }
  if (!jumped) result = ReadBlock(dest, bytes);
  if (result < 0) {
    std::memset(dest, 0, bytes);
    return 0;
  }
  // EQ and AGC run once over the spliced block: eq_ is given frames (bytes / 4) and agc_ samples
  // (bytes / 2).
  eq_.Apply(dest, bytes / 4);
  agc_.Process(dest, bytes / 2);
  return result;
}

namespace {

// Scales one frame by v / 256, clamping only above unity.
inline void ScaleFrame(uint8_t* frame, int32_t v) {
  int32_t left = ReadPcm16(frame) * v / 256;
  int32_t right = ReadPcm16(frame + 2) * v / 256;
  // Below unity a product cannot leave the 16-bit range, so clamping is needed only above it.
  if (v > 255) {
    left = std::clamp(left, -32766, 32766);
    right = std::clamp(right, -32766, 32766);
  }
  WritePcm16(frame, left);
  WritePcm16(frame + 2, right);
}

// Scales `count` samples by v / 256 (clamped above unity), in runs of 16 so
// the compiler can keep the inner loop in vector registers.
void ScaleSamples(uint8_t* samples, uint32_t count, int32_t v) {
  // count is in samples, not frames.
  const int32_t low = v > 255 ? -32766 : -32768;
  const int32_t high = v > 255 ? 32766 : 32767;
  uint32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    int16_t run[16];
    std::memcpy(run, samples + 2 * i, sizeof run);
    for (int k = 0; k < 16; ++k) run[k] = static_cast<int16_t>(std::clamp(run[k] * v / 256, low, high));
    std::memcpy(samples + 2 * i, run, sizeof run);
  }
  for (; i < count; ++i) WritePcm16(samples + 2 * i, std::clamp(ReadPcm16(samples + 2 * i) * v / 256, low, high));
}

} // namespace

void TOggData::ApplyLevels(uint8_t* block, uint32_t bytes) {
  // With both levels at 255, g is 254; unity volume then scales by 256 * 254 / 256 = 254, just
  // under 256.
  const int32_t g = masterLevel_ * groupLevel_ / 256;
  if (volumeStep_ == 0) { // a steady volume scales every sample alike
    ScaleSamples(block, (bytes / 4) * 2, volume_ / kVolumePerLevel * g / 256);
    return;
  }
  for (uint32_t i = 0; i + 4 <= bytes; i += 4) {
    // Within one step of the target, the volume snaps to it and the fade ends, so it never
    // overshoots.
    if (volumeStep_ != 0 && std::abs(static_cast<int64_t>(targetVolume_) - volume_) < std::abs(volumeStep_)) {
      volume_ = targetVolume_;
      volumeStep_ = 0;
    }
    volume_ += volumeStep_;
    ScaleFrame(block + i, volume_ / kVolumePerLevel * g / 256);
  }
}

int TOggData::Channels() {
  std::lock_guard lock(mutex_);
  return channels_;
}
uint32_t TOggData::Rate() {
  std::lock_guard lock(mutex_);
  return rate_;
}
int64_t TOggData::PcmFrames() {
  std::lock_guard lock(mutex_);
  return pcmFrames_;
}
double TOggData::TotalSeconds() {
  std::lock_guard lock(mutex_);
  return totalSeconds_;
}
int64_t TOggData::TotalBytes() {
  std::lock_guard lock(mutex_);
  return totalBytes_;
}
int64_t TOggData::OutputBytes() {
  std::lock_guard lock(mutex_);
  return outputBytes_;
}
std::string TOggData::Vendor() {
  std::lock_guard lock(mutex_);
  return vendor_;
}
std::vector<std::string> TOggData::Comments() {
  std::lock_guard lock(mutex_);
  return comments_;
}
void TOggData::SetBandGain(int band, float gain, float seconds) {
  std::lock_guard lock(mutex_);
  eq_.SetBandGain(band, gain, seconds);
}

float TOggData::GetBandGain(int band) {
  std::lock_guard lock(mutex_);
  return eq_.GetBandGain(band);
}

void TOggData::SetEQCurve3(float p0, float p1, float p2, float p3, float seconds) {
  const float points[] = {p0, p1, p2, p3};
  std::lock_guard lock(mutex_);
  eq_.SetCurve(points, seconds);
}

void TOggData::SetEQCurve7(const std::array<float, 8>& points, float seconds) {
  std::lock_guard lock(mutex_);
  eq_.SetCurve(points, seconds);
}

void TOggData::SetAGCParams(int32_t target, int32_t floor, float rate, float startGain) {
  std::lock_guard lock(mutex_);
  agc_.SetParams(target, floor, rate, startGain);
}

void TOggData::SetAGCLevel(double level) {
  // The level is scaled to an AGC target: 0.5 gives 15000.
  SetAGCParams(static_cast<int32_t>(std::lround(30000 * level)), 800, 0.02f, 1.0f);
}

TOggLoopTable TOggData::Loops() {
  std::lock_guard lock(mutex_);
  return loops_;
}

namespace {

// A whole decode is padded to at least this much, in steps of kDecodedStep.
constexpr int64_t kMinDecodedBytes = 32768;
// Sizes are rounded up to a multiple of this: 100000 becomes 100352.
constexpr int64_t kDecodedStep = 1024;
// Decoded pieces start at this size and double up to the largest.
constexpr size_t kFirstPieceBytes = 64 << 10;
// Doubling from 64 KiB keeps short sounds small and long ones to few allocations.
constexpr size_t kLargestPieceBytes = 4 << 20;

// The pieces of a whole decode, each reserved before it is made.
class TDecodedPieces {
public:
  // Decodes up to `limit` bytes; false when the budget refuses a piece.
  bool Decode(TOggData& data, int64_t limit) {
    size_t piece = kFirstPieceBytes;
    while (total_ < limit) {
      const auto want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(piece), limit - total_));
      // The budget ticket grows before each allocation, so a refusal happens before memory is
      // taken.
      if (!samples_.Reset(samples_.Bytes() + static_cast<int64_t>(want))) return false;
      pieces_.emplace_back(want);
      const int32_t got = data.Fill(pieces_.back().data(), static_cast<uint32_t>(want));
      pieces_.back().resize(static_cast<size_t>(std::max(got, 0)));
      total_ += std::max(got, 0);
      // A short Fill means the stream has ended or stopped.
      if (static_cast<size_t>(std::max(got, 0)) < want) break;
      piece = std::min(piece * 2, kLargestPieceBytes);
    }
    return true;
  }

  // The pieces joined and padded with silence to `size` bytes (at least the
  // total), in `out`; false when the budget refuses the joined copy.
  bool Join(int64_t size, TDecodedSound& out) {
    // The single piece moves over together with its ticket; no second copy is reserved.
    if (pieces_.size() == 1 && static_cast<size_t>(size) <= pieces_.front().capacity()) {
      // The one piece has room for the padding: it becomes the sound.
      pieces_.front().resize(static_cast<size_t>(size), 0);
      out.pcm = std::move(pieces_.front());
      out.samples = std::move(samples_);
      return true;
    }
    // The joined copy is reserved first. Each piece is freed as it is copied, and the pieces'
    // ticket is released at the end.
    if (!out.samples.Reset(size)) return false;
    out.pcm.assign(static_cast<size_t>(size), 0);
    size_t at = 0;
    for (std::vector<uint8_t>& piece : pieces_) {
      std::memcpy(out.pcm.data() + at, piece.data(), piece.size());
      at += piece.size();
      std::vector<uint8_t>().swap(piece);
    }
    samples_.Release();
    return true;
  }

  int64_t Total() const { return total_; }

private:
  std::vector<std::vector<uint8_t>> pieces_;
  int64_t total_ = 0;
  TBudgetTicket samples_{TBudgetKind::SoundSamples};
};

} // namespace

// Works on a memory copy so the decoder owns its source and reads it from 0. The result has empty
// pcm when the data is not Ogg or is too long, and overBudget is set only when a reservation was
// refused.
TDecodedSound DecodeOggWhole(TStream& stream) {
  TDecodedSound out;
  auto copy = std::make_unique<TMemoryStream>();
  copy->CopyFrom(stream, 0);
  copy->SetPosition(0);
  TOggData data(44100);
  if (!data.Open(std::move(copy))) return out;
  // Short sounds are decoded into at least 32768 bytes, and declared sizes above kMaxDecodedBytes
  // are refused before any decoding.
  const int64_t declared = std::max<int64_t>(data.OutputBytes(), kMinDecodedBytes);
  if (declared > kMaxDecodedBytes) return out;
  data.SetVolume(1.0);
  data.Play(false);
  TDecodedPieces pieces;
  const int64_t limit = (declared + kDecodedStep - 1) / kDecodedStep * kDecodedStep;
  const bool decoded = pieces.Decode(data, limit);
  // The size follows what was actually decoded, not what was declared: 1000 bytes becomes 32768.
  const int64_t size = (std::max(pieces.Total(), kMinDecodedBytes) + kDecodedStep - 1) / kDecodedStep * kDecodedStep;
  out.overBudget = !decoded || !pieces.Join(size, out);
  if (out.overBudget) {
    out.pcm = {};
    out.samples.Release();
  }
  return out;
}

std::unique_ptr<TMemoryStream> DecodeOggToStream(TStream& stream) {
  TDecodedSound sound = DecodeOggWhole(stream);
  // nullptr covers every failure, including a refused budget.
  if (sound.pcm.empty()) return nullptr;
  return std::make_unique<TMemoryStream>(std::move(sound.pcm));
}

} // namespace vel
