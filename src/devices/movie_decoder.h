#pragma once
#include "base/budget.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace vel {

class TStream;

// The container formats a movie may come in (FFmpeg demuxer names). Playlists,
// concatenation lists and other formats that name further files are not among
// them.
constexpr std::string_view kMovieDemuxers = "avi,mov,mp4,matroska,webm,mpeg,mpegts,ogg,asf,flv";

// A movie read from one of our streams through FFmpeg: the container is read
// only through the stream (no protocol, no other file), its first video
// stream is decoded into pictures and its first sound stream into 44100 Hz
// 16-bit stereo frames. Pictures wait in a short queue with their times;
// sound waits in a buffer that the mixer's thread reads. Bad data never
// throws: a packet that does not decode is passed over, a read error ends
// the movie. Decoded pictures and the scaled one are held against the pixel
// budget, and a picture the budget refuses is passed over as a packet that
// does not decode. Main thread only, except ReadSound and SoundFramesBuffered.
class TMovieDecoder {
public:
  // The decoder, or nullptr when the stream is not a movie of an accepted
  // container with a picture stream that can be decoded, or its pictures
  // (one on each decoding thread, one waiting, one shown) have no room in
  // the pixel budget, or FFmpeg's libraries cannot be loaded.
  static std::unique_ptr<TMovieDecoder> Open(std::unique_ptr<TStream> stream);
  ~TMovieDecoder();
  TMovieDecoder(const TMovieDecoder&) = delete;
  TMovieDecoder& operator=(const TMovieDecoder&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool HasSound() const { return audio_ != nullptr; }
  // Microseconds; 0 when the container does not say.
  int64_t DurationUs() const { return durationUs_; }

  // Reads and decodes until `pictures` pictures are queued and `soundFrames`
  // sound frames are buffered, or the movie has ended.
  void Fill(size_t pictures, size_t soundFrames);
  // The container has been read to its end and both decoders are drained.
  bool Ended() const { return drained_; }

  size_t PicturesQueued() const { return pictures_.size(); }
  // Time of the first queued picture in microseconds from the start.
  int64_t NextPictureUs() const;
  // The first queued picture becomes the current one.
  void TakePicture();
  bool HasPicture() const { return current_ != nullptr; }
  int64_t PictureUs() const { return currentUs_; }
  // The current picture scaled to w x h as 0xAARRGGBB pixels (alpha 255),
  // rows of w pixels; empty without a picture, for a size above the limits
  // or past the pixel budget.
  const std::vector<uint32_t>& Scaled(int32_t w, int32_t h);
  // The same written into the caller's w * h pixels (a band of whole rows of
  // a locked surface); false without a picture or for a size above the
  // limits. Rows must be exactly w pixels apart: the converter writes whole
  // blocks of pixels, past w wherever a row has room.
  bool ScaleInto(uint32_t* pixels, int32_t w, int32_t h);

  // Moves to a time: the picture shown there becomes the current one and the
  // sound starts there. False when the container cannot seek.
  bool Seek(int64_t us);

  // Takes up to `frames` stereo frames of sound; the number taken.
  size_t ReadSound(int16_t* out, size_t frames);
  size_t SoundFramesBuffered() const;

private:
  TMovieDecoder() = default;
  bool OpenStreams(std::unique_ptr<TStream> stream);
  void ReadPacket();
  void Receive(AVCodecContext* codec, bool video);
  void TakeVideoFrame(AVFrame* frame);
  void TakeSoundFrame(AVFrame* frame);
  int64_t FrameUs(const AVFrame* frame, int streamIndex) const;
  void ClearQueues();
  bool Convert(uint32_t* pixels, int32_t w, int32_t h);
  void DropScaled();

  static int ReadCallback(void* opaque, uint8_t* buffer, int size);
  static int64_t SeekCallback(void* opaque, int64_t offset, int whence);

  std::unique_ptr<TStream> stream_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* sws_ = nullptr;
  SwrContext* swr_ = nullptr;
  // The resampler's input format, to notice a change mid-stream.
  int swrRate_ = 0;
  int swrFormat_ = -1;
  int swrChannels_ = 0;

  int32_t width_ = 0;
  int32_t height_ = 0;
  int64_t durationUs_ = 0;
  bool demuxEnded_ = false;
  bool videoDrained_ = false;
  bool audioDrained_ = true;
  bool drained_ = false;
  // After a seek, pictures and sound before this time are passed over.
  int64_t skipUntilUs_ = 0;
  // From a seek until the first picture after its time.
  bool seeking_ = false;

  struct TPicture {
    AVFrame* frame;
    int64_t us;
  };
  std::deque<TPicture> pictures_;
  AVFrame* current_ = nullptr;
  int64_t currentUs_ = 0;
  uint64_t currentSerial_ = 0;
  uint64_t scaledSerial_ = 0;
  int32_t scaledW_ = 0;
  int32_t scaledH_ = 0;
  std::vector<uint32_t> scaled_;
  TBudgetTicket scaledTicket_{TBudgetKind::Pixels}; // scaled_'s bytes

  mutable std::mutex soundMutex_;
  std::deque<int16_t> sound_; // guarded by soundMutex_; interleaved stereo
  std::vector<int16_t> resampled_;
};

} // namespace vel
