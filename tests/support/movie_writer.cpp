/*
 * Writes a short test movie through FFmpeg: a video stream from a named encoder and, when asked, a
 * 16-bit stereo PCM sine tone. Encode opens both encoders and writes the header. For each frame it
 * fills a BGRA buffer, converts it to the encoder's pixel format and sends it, then sends sound up
 * to that frame's end time. Afterwards it flushes both encoders and writes the trailer. WriteMovie
 * either lets FFmpeg open the file, or for a streamed spec routes output through a non-seekable
 * custom IO that writes with fwrite.
 */
#include "support/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace vel::test {

namespace {

constexpr int kRate = 44100;
constexpr int kSoundFrameSamples = 1024;

// One encoder feeding one stream of the output.
struct TEncoder {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  // Only the codec context is freed here; the stream belongs to the format context.
  ~TEncoder() { avcodec_free_context(&codec); }
};

// Sends one frame, or null to flush, then writes every packet the encoder has ready, rescaled from
// codec to stream time base. A failed write marks the result false, but draining goes on.
bool Drain(AVFormatContext* output, TEncoder& encoder, AVFrame* frame) {
  if (avcodec_send_frame(encoder.codec, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  bool ok = true;
  for (;;) {
    const int result = avcodec_receive_packet(encoder.codec, packet);
    // EAGAIN means the encoder wants more input, and EOF comes after a flush; neither is a
    // failure.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) {
      ok = false;
      break;
    }
    av_packet_rescale_ts(packet, encoder.codec->time_base, encoder.stream->time_base);
    packet->stream_index = encoder.stream->index;
    if (av_interleaved_write_frame(output, packet) < 0) ok = false;
  }
  av_packet_free(&packet);
  return ok;
}

bool OpenEncoder(AVFormatContext* output, TEncoder& encoder, const char* name,
                 const std::function<void(AVCodecContext*)>& configure) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) return false;
  encoder.stream = avformat_new_stream(output, nullptr);
  encoder.codec = avcodec_alloc_context3(codec);
  if (!encoder.stream || !encoder.codec) return false;
  configure(encoder.codec);
  if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(encoder.codec, codec, nullptr) < 0) return false;
  if (avcodec_parameters_from_context(encoder.stream->codecpar, encoder.codec) < 0) return false;
  // Only a starting value, since the muxer may choose another time base when the header is
  // written. Drain's rescaling covers that.
  encoder.stream->time_base = encoder.codec->time_base;
  return true;
}

// Writes whatever the muxer gives into a file, without seeking.
int WriteToFile(void* opaque, uint8_t* data, int size) {
  // A short write is reported as EIO.
  return std::fwrite(data, 1, static_cast<size_t>(size), static_cast<std::FILE*>(opaque)) == static_cast<size_t>(size)
             ? size
             : AVERROR(EIO);
}

bool Encode(AVFormatContext* output, const TMovieSpec& spec) {
  TEncoder video;
  // FFV1 is lossless and takes BGR0, so colours survive exactly; every other encoder gets YUV420P.
  const bool lossless = spec.videoCodec == "ffv1";
  const AVPixelFormat format = lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
  if (!OpenEncoder(output, video, spec.videoCodec.c_str(), [&](AVCodecContext* c) {
        c->width = spec.width;
        c->height = spec.height;
        c->time_base = AVRational{1, spec.fps};
        c->framerate = AVRational{spec.fps, 1};
        c->pix_fmt = format;
        c->gop_size = 12;
        c->bit_rate = 2000000;
      }))
    return false;
  TEncoder sound;
  if (spec.sound && !OpenEncoder(output, sound, "pcm_s16le", [](AVCodecContext* c) {
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        c->sample_rate = kRate;
        c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        c->time_base = AVRational{1, kRate};
      }))
    return false;
  if (avformat_write_header(output, nullptr) < 0) return false;

  // Source and target sizes are equal, so only the pixel format is converted; point sampling
  // avoids blending neighbours.
  SwsContext* sws = sws_getContext(spec.width, spec.height, AV_PIX_FMT_BGRA, spec.width, spec.height, format,
                                   SWS_POINT, nullptr, nullptr, nullptr);
  AVFrame* picture = av_frame_alloc();
  AVFrame* samples = av_frame_alloc();
  std::vector<uint32_t> bgra(static_cast<size_t>(spec.width) * spec.height);
  bool ok = sws && picture && samples;
  picture->format = format;
  picture->width = spec.width;
  picture->height = spec.height;
  ok = ok && av_frame_get_buffer(picture, 0) >= 0;
  int64_t soundWritten = 0;
  // The total tone length in samples, for example 30 frames at 25 fps give 30 * 44100 / 25 =
  // 52920.
  const int64_t soundTotal = static_cast<int64_t>(spec.frames) * kRate / spec.fps;
  for (int i = 0; ok && i < spec.frames; ++i) {
    for (int y = 0; y < spec.height; ++y)
      for (int x = 0; x < spec.width; ++x)
        bgra[static_cast<size_t>(y) * spec.width + x] =
            0xFF000000u | (spec.pixel ? spec.pixel(i, x, y) : 0x010101u * static_cast<uint32_t>(i * 8 % 256));
    ok = av_frame_make_writable(picture) >= 0;
    // One packed plane with 4 bytes per pixel.
    const uint8_t* source[4] = {reinterpret_cast<const uint8_t*>(bgra.data()), nullptr, nullptr, nullptr};
    const int sourceStride[4] = {spec.width * 4, 0, 0, 0};
    sws_scale(sws, source, sourceStride, 0, spec.height, picture->data, picture->linesize);
    // The time base is 1/fps, so the frame number is the timestamp.
    picture->pts = i;
    ok = ok && Drain(output, video, picture);
    // Sound up to the end of this picture, in whole packets.
    const int64_t due = spec.sound ? std::min<int64_t>(soundTotal, static_cast<int64_t>(i + 1) * kRate / spec.fps) : 0;
    while (ok && soundWritten < due) {
      const int count = static_cast<int>(std::min<int64_t>(kSoundFrameSamples, soundTotal - soundWritten));
      av_frame_unref(samples);
      samples->format = AV_SAMPLE_FMT_S16;
      samples->sample_rate = kRate;
      samples->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
      samples->nb_samples = count;
      ok = av_frame_get_buffer(samples, 0) >= 0;
      if (!ok) break;
      auto* out = reinterpret_cast<int16_t*>(samples->data[0]);
      for (int s = 0; s < count; ++s) {
        // Time comes from the absolute sample index, so the sine stays continuous across packets.
        // The same value goes to both interleaved channels.
        const double t = static_cast<double>(soundWritten + s) / kRate;
        const auto value =
            static_cast<int16_t>(spec.toneAmplitude * std::sin(2.0 * std::numbers::pi * spec.toneHz * t));
        out[s * 2] = value;
        out[s * 2 + 1] = value;
      }
      // Sound timestamps count samples, matching the 1/44100 time base.
      samples->pts = soundWritten;
      ok = Drain(output, sound, samples);
      soundWritten += count;
    }
  }
  // A null frame flushes the encoder's delayed packets.
  ok = ok && Drain(output, video, nullptr);
  if (spec.sound) ok = ok && Drain(output, sound, nullptr);
  // The trailer is written even after a failure, and its own result is combined with the earlier
  // one.
  ok = av_write_trailer(output) >= 0 && ok;
  av_frame_free(&picture);
  av_frame_free(&samples);
  sws_freeContext(sws);
  return ok;
}

} // namespace

bool WriteMovie(const std::filesystem::path& path, const TMovieSpec& spec) {
  AVFormatContext* output = nullptr;
  // The container name chooses the muxer; the path is passed along with it.
  if (avformat_alloc_output_context2(&output, nullptr, spec.container.c_str(), path.c_str()) < 0) return false;
  bool ok = false;
  if (spec.streamed) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    constexpr int kBufferBytes = 65536;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferBytes));
    AVIOContext* io = file && buffer ? avio_alloc_context(buffer, kBufferBytes, 1, file, nullptr, &WriteToFile, nullptr)
                                     : nullptr;
    if (io) {
      // Marking the IO non-seekable stops the muxer from going back to patch earlier bytes, which
      // is what a streamed spec tests.
      io->seekable = 0;
      output->pb = io;
      // Tells libavformat that the caller owns pb, so freeing the format context leaves the IO
      // alone.
      output->flags |= AVFMT_FLAG_CUSTOM_IO;
      ok = Encode(output, spec);
      avio_flush(io);
      // The buffer is freed through io->buffer because avio may have replaced the one allocated
      // above.
      av_freep(&io->buffer);
      avio_context_free(&io);
    } else {
      av_free(buffer);
    }
    // A failing fclose also makes the write count as failed.
    if (file) ok = std::fclose(file) == 0 && ok;
  } else if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0) {
    ok = Encode(output, spec);
    avio_closep(&output->pb);
  }
  avformat_free_context(output);
  return ok;
}

} // namespace vel::test
