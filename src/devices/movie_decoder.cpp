#include "devices/movie_decoder.h"

#include "base/budget.h"
#include "base/stream.h"

#include "devices/ffmpeg_library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vel {

namespace {

// The libraries are loaded before any decoder opens.
const TFFmpeg& Ff() { return *FFmpeg(); }

constexpr int kIoBufferBytes = 32768;
// Largest picture side and area accepted from a file, and largest area a
// picture is scaled to.
constexpr int32_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 28;
constexpr int64_t kMaxScaledPixels = int64_t{1} << 24;
constexpr int kOutRate = 44100;

bool SizeAccepted(int w, int h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && int64_t{w} * h <= kMaxPixels;
}

// Movies may name further files (references, playlists): none is opened.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// A decoded picture's buffers, held against the pixel budget for as long as
// any frame (the decoder's own, a queued picture, the current one) refers to
// them.
struct THeldPicture {
  AVBufferRef* pixels = nullptr;
  TBudgetTicket ticket{TBudgetKind::Pixels};
};

void ReleaseHeldPicture(void* opaque, uint8_t*) {
  std::unique_ptr<THeldPicture> held(static_cast<THeldPicture*>(opaque));
  Ff().av_buffer_unref(&held->pixels);
}

// FFmpeg's own buffers for each picture, reserved against the pixel budget
// before the picture is decoded into them; a refusal is the decoder's
// out-of-memory error, so the packet is passed over. Called on FFmpeg's
// threads: no exception may leave it.
int GetBudgetedBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
  const int result = Ff().avcodec_default_get_buffer2(context, frame, flags);
  if (result < 0) return result;
  int64_t bytes = 0;
  for (const AVBufferRef* buffer : frame->buf)
    if (buffer) bytes += int64_t(buffer->size);
  for (int i = 0; i < frame->nb_extended_buf; ++i) bytes += int64_t(frame->extended_buf[i]->size);
  std::unique_ptr<THeldPicture> held(new (std::nothrow) THeldPicture);
  AVBufferRef* outer = nullptr;
  if (held && held->ticket.Reset(bytes))
    outer = Ff().av_buffer_create(frame->buf[0]->data, frame->buf[0]->size, &ReleaseHeldPicture, held.get(), 0);
  if (!outer) {
    Ff().av_frame_unref(frame);
    return AVERROR(ENOMEM);
  }
  // The first buffer now ends through the held picture, which gives its bytes back.
  held->pixels = frame->buf[0];
  frame->buf[0] = outer;
  held.release();
  return 0;
}

// The bytes of one decoded picture of the stream, in its own format when
// FFmpeg knows it, else as four bytes a pixel.
int64_t PictureBytes(const AVCodecParameters& parameters) {
  const int known = Ff().av_image_get_buffer_size(static_cast<AVPixelFormat>(parameters.format), parameters.width,
                                             parameters.height, 1);
  return known > 0 ? known : int64_t{parameters.width} * parameters.height * 4;
}

// Threads pictures are decoded on: one more than the machine's cores, at
// most 16, as FFmpeg picks them itself.
int PictureThreads() { return std::min(Ff().av_cpu_count() + 1, 16); }

// The largest picture (in pixels, at four bytes a pixel) whose decoding
// leaves room in the pixel budget for one picture on each decoding thread,
// one waiting and the one shown. FFmpeg's decoders refuse larger ones, also
// while the container is probed, before a picture is allocated.
int64_t PixelsWithRoom() {
  const int64_t room = BudgetLimit(TBudgetKind::Pixels) - BudgetInUse(TBudgetKind::Pixels);
  return std::clamp<int64_t>(room / (4 * (PictureThreads() + 2)), 0, kMaxPixels);
}

// Pictures are decoded on FFmpeg's own threads (PictureThreads), several
// pictures at once where the codec allows it, else
// slices of one. Either way the pictures and their order are those of a single
// thread; decoding several at once only takes a few packets more before the
// first picture comes out. Their buffers are held against the pixel budget.
AVCodecContext* OpenCodec(const AVStream* stream, bool pictures) {
  const AVCodec* codec = Ff().avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = Ff().avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  if (pictures) {
    context->thread_count = PictureThreads();
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    context->max_pixels = PixelsWithRoom();
    context->get_buffer2 = &GetBudgetedBuffer;
  }
  if (Ff().avcodec_parameters_to_context(context, stream->codecpar) < 0 || Ff().avcodec_open2(context, codec, nullptr) < 0) {
    Ff().avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

} // namespace

int TMovieDecoder::ReadCallback(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<TMovieDecoder*>(opaque);
  try {
    const size_t got = self->stream_->Read(buffer, static_cast<size_t>(std::max(size, 0)));
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
  } catch (const std::exception&) {
    return AVERROR(EIO);
  }
}

int64_t TMovieDecoder::SeekCallback(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<TMovieDecoder*>(opaque);
  try {
    const int64_t size = self->stream_->Size();
    if (whence & AVSEEK_SIZE) return size;
    int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: target += self->stream_->Position(); break;
    case SEEK_END: target += size; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0 || target > size) return AVERROR(EINVAL);
    return self->stream_->Seek(target, TSeekOrigin::Begin);
  } catch (const std::exception&) {
    return AVERROR(EIO);
  }
}

std::unique_ptr<TMovieDecoder> TMovieDecoder::Open(std::unique_ptr<TStream> stream) {
  if (!stream || !FFmpeg()) return nullptr;
  // A file that does not play is refused or passed over; FFmpeg's own reports are not shown.
  Ff().av_log_set_level(AV_LOG_FATAL);
  std::unique_ptr<TMovieDecoder> decoder(new TMovieDecoder());
  if (!decoder->OpenStreams(std::move(stream))) return nullptr;
  return decoder;
}

bool TMovieDecoder::OpenStreams(std::unique_ptr<TStream> stream) {
  stream_ = std::move(stream);
  auto* buffer = static_cast<uint8_t*>(Ff().av_malloc(kIoBufferBytes));
  if (!buffer) return false;
  io_ = Ff().avio_alloc_context(buffer, kIoBufferBytes, 0, this, &ReadCallback, nullptr, &SeekCallback);
  if (!io_) {
    Ff().av_free(buffer);
    return false;
  }
  format_ = Ff().avformat_alloc_context();
  if (!format_) return false;
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->io_open = &RefuseOpen;
  format_->format_whitelist = Ff().av_strdup(std::string(kMovieDemuxers).c_str());
  format_->protocol_whitelist = Ff().av_strdup("none");
  // On failure the context is freed and the pointer cleared; the I/O context stays ours.
  if (Ff().avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) return false;
  // Probing decodes a picture of each stream: its size is held to the budget's room.
  std::vector<AVDictionary*> probe(format_->nb_streams, nullptr);
  for (AVDictionary*& options : probe) Ff().av_dict_set_int(&options, "max_pixels", PixelsWithRoom(), 0);
  const int probed = Ff().avformat_find_stream_info(format_, probe.data());
  for (AVDictionary*& options : probe) Ff().av_dict_free(&options);
  if (probed < 0) return false;

  videoIndex_ = Ff().av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (videoIndex_ < 0) return false;
  const AVStream* videoStream = format_->streams[videoIndex_];
  if (!SizeAccepted(videoStream->codecpar->width, videoStream->codecpar->height)) return false;
  video_ = OpenCodec(videoStream, true);
  if (!video_) return false;
  // A picture on each decoding thread, one waiting and the one shown, in the
  // stream's own format: a movie whose pictures cannot have that much of the
  // pixel budget is refused before anything is decoded.
  if (!BudgetAllows(TBudgetKind::Pixels,
                    PictureBytes(*videoStream->codecpar) * (std::max(video_->thread_count, 1) + 2)))
    return false;
  width_ = videoStream->codecpar->width;
  height_ = videoStream->codecpar->height;

  audioIndex_ = Ff().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
  if (audioIndex_ >= 0) {
    audio_ = OpenCodec(format_->streams[audioIndex_], false);
    if (!audio_) audioIndex_ = -1;
  }
  audioDrained_ = audio_ == nullptr;
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    if (static_cast<int>(i) != videoIndex_ && static_cast<int>(i) != audioIndex_)
      format_->streams[i]->discard = AVDISCARD_ALL;
  }

  if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
    durationUs_ = format_->duration;
  } else if (videoStream->duration != AV_NOPTS_VALUE && videoStream->duration > 0) {
    // A rescale that overflows answers AV_NOPTS_VALUE: the length is then unknown.
    durationUs_ = std::max<int64_t>(
        Ff().av_rescale_q(videoStream->duration, videoStream->time_base, AVRational{1, 1000000}), 0);
  }
  packet_ = Ff().av_packet_alloc();
  frame_ = Ff().av_frame_alloc();
  return packet_ && frame_;
}

TMovieDecoder::~TMovieDecoder() {
  ClearQueues();
  Ff().av_frame_free(&current_);
  Ff().av_frame_free(&frame_);
  Ff().av_packet_free(&packet_);
  Ff().sws_freeContext(sws_);
  Ff().swr_free(&swr_);
  Ff().avcodec_free_context(&video_);
  Ff().avcodec_free_context(&audio_);
  Ff().avformat_close_input(&format_);
  if (io_) {
    Ff().av_freep(&io_->buffer);
    Ff().avio_context_free(&io_);
  }
}

void TMovieDecoder::ClearQueues() {
  for (TPicture& picture : pictures_) Ff().av_frame_free(&picture.frame);
  pictures_.clear();
  std::lock_guard lock(soundMutex_);
  sound_.clear();
}

int64_t TMovieDecoder::FrameUs(const AVFrame* frame, int streamIndex) const {
  const AVStream* stream = format_->streams[streamIndex];
  int64_t pts = frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) pts = frame->pts;
  if (pts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  if (stream->start_time != AV_NOPTS_VALUE) pts -= stream->start_time;
  return Ff().av_rescale_q(pts, stream->time_base, AVRational{1, 1000000});
}

void TMovieDecoder::Fill(size_t pictures, size_t soundFrames) {
  // Pictures are held to a few whatever the sound asks for, and sound to a
  // few seconds whatever the pictures ask for.
  constexpr size_t kMaxPictures = 8;
  constexpr size_t kMaxSoundFrames = kOutRate * 4;
  while (!drained_) {
    const bool needPicture = pictures_.size() < std::min(pictures, kMaxPictures);
    const size_t buffered = SoundFramesBuffered();
    const bool needSound = audio_ && buffered < std::min(soundFrames, kMaxSoundFrames);
    if (!needPicture && !needSound) break;
    if (pictures_.size() >= kMaxPictures || buffered >= kMaxSoundFrames) break;
    ReadPacket();
  }
}

void TMovieDecoder::ReadPacket() {
  if (!demuxEnded_) {
    const int result = Ff().av_read_frame(format_, packet_);
    if (result < 0) {
      // The end, or a read error: either way the decoders are drained.
      demuxEnded_ = true;
      Ff().avcodec_send_packet(video_, nullptr);
      if (audio_) Ff().avcodec_send_packet(audio_, nullptr);
    } else {
      AVCodecContext* codec = packet_->stream_index == videoIndex_   ? video_
                              : packet_->stream_index == audioIndex_ ? audio_
                                                                     : nullptr;
      // A packet the decoder refuses is passed over.
      if (codec) Ff().avcodec_send_packet(codec, packet_);
      Ff().av_packet_unref(packet_);
      if (codec) Receive(codec, codec == video_);
      return;
    }
  }
  if (!videoDrained_) Receive(video_, true);
  if (!audioDrained_) Receive(audio_, false);
  drained_ = videoDrained_ && audioDrained_;
}

void TMovieDecoder::Receive(AVCodecContext* codec, bool video) {
  for (;;) {
    const int result = Ff().avcodec_receive_frame(codec, frame_);
    if (result < 0) {
      // Once the container is read to its end, anything but a frame ends the
      // drain; before that a decoder error only passes over the packet.
      if (demuxEnded_ || result == AVERROR_EOF) {
        (video ? videoDrained_ : audioDrained_) = true;
        if (!video) TakeSoundFrame(nullptr);
      }
      return;
    }
    if (video)
      TakeVideoFrame(frame_);
    else
      TakeSoundFrame(frame_);
    Ff().av_frame_unref(frame_);
  }
}

void TMovieDecoder::TakeVideoFrame(AVFrame* frame) {
  if (!SizeAccepted(frame->width, frame->height)) return;
  int64_t us = FrameUs(frame, videoIndex_);
  if (us == AV_NOPTS_VALUE) us = pictures_.empty() ? currentUs_ : pictures_.back().us;
  AVFrame* copy = Ff().av_frame_clone(frame);
  if (!copy) return;
  if (seeking_ && us <= skipUntilUs_) {
    // Up to the time sought: the latest such picture is what shows there.
    Ff().av_frame_free(&current_);
    current_ = copy;
    currentUs_ = us;
    ++currentSerial_;
    return;
  }
  seeking_ = false;
  pictures_.push_back({copy, us});
}

void TMovieDecoder::TakeSoundFrame(AVFrame* frame) {
  if (frame) {
    const int channels = frame->ch_layout.nb_channels;
    if (channels <= 0 || frame->sample_rate <= 0) return;
    if (!swr_ || swrRate_ != frame->sample_rate || swrFormat_ != frame->format || swrChannels_ != channels) {
      Ff().swr_free(&swr_);
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (Ff().swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kOutRate, &frame->ch_layout,
                              static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
          Ff().swr_init(swr_) < 0) {
        Ff().swr_free(&swr_);
        return;
      }
      swrRate_ = frame->sample_rate;
      swrFormat_ = frame->format;
      swrChannels_ = channels;
    }
  }
  if (!swr_) return;
  const int inSamples = frame ? frame->nb_samples : 0;
  const int capacity = Ff().swr_get_out_samples(swr_, inSamples);
  if (capacity <= 0) return;
  resampled_.resize(static_cast<size_t>(capacity) * 2);
  uint8_t* out = reinterpret_cast<uint8_t*>(resampled_.data());
  const int got = Ff().swr_convert(swr_, &out, capacity, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                              inSamples);
  if (got <= 0) return;
  size_t skip = 0;
  if (frame && skipUntilUs_ > 0) {
    const int64_t us = FrameUs(frame, audioIndex_);
    if (us != AV_NOPTS_VALUE && us < skipUntilUs_)
      skip = static_cast<size_t>(std::min<int64_t>((skipUntilUs_ - us) * kOutRate / 1000000, got));
  }
  std::lock_guard lock(soundMutex_);
  sound_.insert(sound_.end(), resampled_.begin() + static_cast<ptrdiff_t>(skip * 2),
                resampled_.begin() + static_cast<ptrdiff_t>(got) * 2);
}

int64_t TMovieDecoder::NextPictureUs() const { return pictures_.empty() ? 0 : pictures_.front().us; }

void TMovieDecoder::TakePicture() {
  if (pictures_.empty()) return;
  Ff().av_frame_free(&current_);
  current_ = pictures_.front().frame;
  currentUs_ = pictures_.front().us;
  pictures_.pop_front();
  ++currentSerial_;
}

void TMovieDecoder::DropScaled() {
  scaled_ = {};
  scaledTicket_.Release();
  scaledSerial_ = 0;
}

const std::vector<uint32_t>& TMovieDecoder::Scaled(int32_t w, int32_t h) {
  if (!current_ || w <= 0 || h <= 0 || int64_t{w} * h > kMaxScaledPixels) {
    DropScaled();
    return scaled_;
  }
  if (scaledSerial_ == currentSerial_ && scaledW_ == w && scaledH_ == h && !scaled_.empty()) return scaled_;
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (scaled_.size() != count) {
    // The new picture is reserved before the old one is given back; without
    // room in the pixel budget there is no scaled picture.
    TBudgetTicket ticket(TBudgetKind::Pixels);
    if (!ticket.Reset(int64_t(count) * 4)) {
      DropScaled();
      return scaled_;
    }
    std::vector<uint32_t>(count).swap(scaled_);
    scaledTicket_ = std::move(ticket);
  }
  if (!Convert(scaled_.data(), w, h)) {
    DropScaled();
    return scaled_;
  }
  scaledSerial_ = currentSerial_;
  scaledW_ = w;
  scaledH_ = h;
  return scaled_;
}

bool TMovieDecoder::ScaleInto(uint32_t* pixels, int32_t w, int32_t h) {
  if (!current_ || !pixels || w <= 0 || h <= 0 || int64_t{w} * h > kMaxScaledPixels) return false;
  return Convert(pixels, w, h);
}

bool TMovieDecoder::Convert(uint32_t* pixels, int32_t w, int32_t h) {
  sws_ = Ff().sws_getCachedContext(sws_, current_->width, current_->height, static_cast<AVPixelFormat>(current_->format), w,
                              h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_) return false;
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
  int strides[4] = {w * 4, 0, 0, 0};
  Ff().sws_scale(sws_, current_->data, current_->linesize, 0, current_->height, planes, strides);
  // YUV pictures come out opaque; RGB ones may carry alpha or padding in that
  // byte, and a movie is always shown opaque.
  const AVPixFmtDescriptor* source = Ff().av_pix_fmt_desc_get(static_cast<AVPixelFormat>(current_->format));
  if (!source || (source->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA)))
    std::for_each(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h),
                  [](uint32_t& pixel) { pixel |= 0xFF000000u; });
  return true;
}

bool TMovieDecoder::Seek(int64_t us) {
  us = std::max<int64_t>(us, 0);
  int64_t target = us;
  if (format_->start_time != AV_NOPTS_VALUE) target += format_->start_time;
  if (Ff().av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD) < 0 &&
      Ff().av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return false;
  Ff().avcodec_flush_buffers(video_);
  if (audio_) Ff().avcodec_flush_buffers(audio_);
  if (swr_) Ff().swr_free(&swr_);
  ClearQueues();
  demuxEnded_ = false;
  videoDrained_ = false;
  audioDrained_ = audio_ == nullptr;
  drained_ = false;
  skipUntilUs_ = us;
  seeking_ = true;
  Fill(1, 0);
  return true;
}

size_t TMovieDecoder::ReadSound(int16_t* out, size_t frames) {
  std::lock_guard lock(soundMutex_);
  const size_t take = std::min(frames, sound_.size() / 2);
  std::copy_n(sound_.begin(), take * 2, out);
  sound_.erase(sound_.begin(), sound_.begin() + static_cast<ptrdiff_t>(take * 2));
  return take;
}

size_t TMovieDecoder::SoundFramesBuffered() const {
  std::lock_guard lock(soundMutex_);
  return sound_.size() / 2;
}

} // namespace vel
