// Movie playback: the player's work per picture (demux, decode, scale into the
// rectangle in BGRA and draw into the back buffer) on a 1280 x 720 MPEG-4
// clip, beside FFmpeg's own demux and decode of the same clip (single-threaded
// and threaded as the player decodes); the sample
// game's opening movie drawn full screen at 640 x 480; and a small FFV1 file
// of 8192 x 8192 pictures, opened and played as far as the pixel budget
// lets it, with the process's peak memory.
#include "base/budget.h"
#include "devices/direct_show_player.h"
#include "platform/back_buffer.h"
#include "platform/surface.h"
#include "support/measures.h"
#include "support/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

constexpr int kFrames = 50;

const std::filesystem::path& Clip720() {
  static const std::filesystem::path path = [] {
    auto p = std::filesystem::temp_directory_path() / "vel_bench_720p.mkv";
    vel::test::TMovieSpec spec;
    spec.width = 1280;
    spec.height = 720;
    spec.frames = kFrames;
    spec.videoCodec = "mpeg4";
    spec.sound = false;
    spec.pixel = [](int frame, int x, int y) {
      return static_cast<uint32_t>((x + frame * 8) & 255) << 16 | static_cast<uint32_t>((y + frame * 4) & 255) << 8 |
             static_cast<uint32_t>((x ^ y) & 255);
    };
    if (!vel::test::WriteMovie(p, spec)) throw std::runtime_error("cannot write the clip");
    return p;
  }();
  return path;
}

class TTarget final : public vel::TPresentTarget {
public:
  TTarget(int w, int h) { buffer_.Reset(w, h); }
  vel::TLockableSurface* BackBuffer() override { return &buffer_; }
  bool Flip(bool) override {
    buffer_.TakeWrittenRows();
    return true;
  }

private:
  vel::TBackBuffer buffer_;
};

// Plays the file from the start each time it ends, one picture per iteration.
void PlayPictures(benchmark::State& state, const std::filesystem::path& file, int w, int h, int pictureMs) {
  TTarget target(w, h);
  vel::TDirectShowPlayer player(&target, nullptr);
  if (!player.Open(file)) {
    state.SkipWithError("the movie does not open");
    return;
  }
  player.SetSize(w, h);
  player.Play();
  for (auto _ : state) {
    if (player.GetState() != vel::kMovieStateRunning) {
      state.PauseTiming();
      player.SeekMs(0);
      player.Play();
      state.ResumeTiming();
    }
    player.Update(pictureMs);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PlayerDecodeScaleDraw720p(benchmark::State& state) { PlayPictures(state, Clip720(), 1280, 720, 40); }
BENCHMARK(BM_PlayerDecodeScaleDraw720p)->Unit(benchmark::kMillisecond);

// FFmpeg alone: read packets and decode pictures, nothing more; by default on
// one thread, or threaded as the player decodes (threads for every core,
// frames else slices in parallel).
void FFmpegDecode(benchmark::State& state, bool threaded) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, Clip720().c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format, nullptr) < 0) {
    state.SkipWithError("cannot open the clip");
    return;
  }
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (threaded) {
    context->thread_count = 0;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  }
  avcodec_parameters_to_context(context, format->streams[index]->codecpar);
  avcodec_open2(context, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool draining = false;
  for (auto _ : state) {
    bool got = false;
    while (!got) {
      if (av_read_frame(format, packet) < 0) {
        // At the end the pictures still in the decoder come out, as the player takes them.
        if (!draining) avcodec_send_packet(context, nullptr);
        draining = true;
        got = avcodec_receive_frame(context, frame) >= 0;
        if (got) break;
        state.PauseTiming();
        av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(context);
        draining = false;
        state.ResumeTiming();
        continue;
      }
      if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0)
        got = avcodec_receive_frame(context, frame) >= 0;
      av_packet_unref(packet);
    }
    benchmark::DoNotOptimize(frame->data[0]);
  }
  state.SetItemsProcessed(state.iterations());
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
}

void BM_FFmpegDecode720p(benchmark::State& state) { FFmpegDecode(state, false); }
BENCHMARK(BM_FFmpegDecode720p)->Unit(benchmark::kMillisecond);

void BM_FFmpegDecode720pThreaded(benchmark::State& state) { FFmpegDecode(state, true); }
BENCHMARK(BM_FFmpegDecode720pThreaded)->Unit(benchmark::kMillisecond);

void BM_DemoOpeningFullScreen(benchmark::State& state) {
  const auto file = std::filesystem::path(VEL_BINARY_DIR) / "demo" / "GameData" / "movie" / "opening.mkv";
  PlayPictures(state, file, 640, 480, 40);
}
BENCHMARK(BM_DemoOpeningFullScreen)->Unit(benchmark::kMillisecond);

const std::filesystem::path& HugeClip() {
  static const std::filesystem::path path = [] {
    auto p = std::filesystem::temp_directory_path() / "vel_bench_8192.mkv";
    vel::test::TMovieSpec spec;
    spec.width = 8192;
    spec.height = 8192;
    spec.frames = 3;
    spec.sound = false;
    if (!vel::test::WriteMovie(p, spec)) throw std::runtime_error("cannot write the clip");
    return p;
  }();
  return path;
}

// Opens the movie and draws its three pictures into a 640 x 480 screen, or
// stops at the refusal. The first run's peak memory is measured from the
// memory resident before it.
void BM_PlayerHugePictures(benchmark::State& state) {
  const std::filesystem::path& file = HugeClip();
  bool opened = false;
  auto play = [&] {
    TTarget target(640, 480);
    vel::TDirectShowPlayer player(&target, nullptr);
    opened = player.Open(file);
    if (!opened) return;
    player.SetSize(640, 480);
    player.Play();
    for (int i = 0; i < 3; ++i) player.Update(40);
  };
  std::ofstream("/proc/self/clear_refs") << "5";
  const int64_t start = vel::bench::StatusKiB("VmRSS");
  vel::ResetBudgetPeak(vel::TBudgetKind::Pixels);
  const int64_t held = vel::BudgetInUse(vel::TBudgetKind::Pixels);
  play();
  state.counters["peak_rss_growth_MiB"] = double(vel::bench::StatusKiB("VmHWM") - start) / 1024.0;
  state.counters["pixels_reserved_MiB"] =
      double(vel::BudgetPeak(vel::TBudgetKind::Pixels) - held) / (1024.0 * 1024.0);
  state.counters["file_bytes"] = double(std::filesystem::file_size(file));
  for (auto _ : state) play();
  state.counters["opened"] = opened ? 1 : 0;
}
BENCHMARK(BM_PlayerHugePictures)->Unit(benchmark::kMillisecond);

} // namespace
