// Decoding and mixing of Ogg streams. One stream's fill (equaliser off and on)
// beside a plain ov_read loop over the same file, and sixteen streams pulled
// and summed by the stream mixer, reported as the share of one core that
// real-time playback takes.
#include "devices/ogg_data.h"
#include "devices/ogg_player.h"
#include "devices/vorbis_file_dll.h"
#include "support/ogg_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr uint32_t kHalf = 16384; // the smallest stream buffer's half
constexpr uint32_t kSeconds = 5;

const std::string& Music() {
  static const std::string ogg = [] {
    if (!vel::LoadVorbisFileDLL("DLL\\wuvorbis.dll")) throw std::runtime_error("no wuvorbis");
    vel::test::TOggSpec spec;
    spec.frames = 44100 * kSeconds;
    return vel::test::MakeOgg(spec);
  }();
  return ogg;
}

struct TMemorySource {
  const std::string* bytes;
  size_t position = 0;
};

size_t Read(void* buffer, size_t size, size_t count, void* source) {
  auto* s = static_cast<TMemorySource*>(source);
  const size_t n = std::min(size * count, s->bytes->size() - s->position);
  std::memcpy(buffer, s->bytes->data() + s->position, n);
  s->position += n;
  return n;
}

int Seek(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<TMemorySource*>(source);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : s->bytes->size();
  if (base + offset < 0 || base + offset > static_cast<int64_t>(s->bytes->size())) return -1;
  s->position = static_cast<size_t>(base + offset);
  return 0;
}

long Tell(void* source) { return static_cast<long>(static_cast<TMemorySource*>(source)->position); }

// libvorbisfile alone: the whole file, opened seekable as the streams open it,
// read with ov_read into one half-sized block.
void BM_PlainOvRead(benchmark::State& state) {
  const std::string& ogg = Music();
  const vel::TVorbisFileDLL& dll = *vel::VorbisFileDLL();
  std::vector<char> block(kHalf);
  for (auto _ : state) {
    TMemorySource source{&ogg};
    OggVorbis_File vf;
    dll.open_callbacks(&source, &vf, nullptr, 0, ov_callbacks{Read, Seek, nullptr, Tell});
    int bitstream = 0;
    while (dll.read(&vf, block.data(), static_cast<int>(block.size()), 0, 2, 1, &bitstream) > 0) {
    }
    dll.clear(&vf);
  }
  state.SetBytesProcessed(state.iterations() * 44100 * 4 * kSeconds);
}
BENCHMARK(BM_PlainOvRead)->Unit(benchmark::kMillisecond);

// One stream's fills, half by half, to the end of the file.
void BM_StreamFill(benchmark::State& state) {
  const std::string& ogg = Music();
  std::vector<uint8_t> block(kHalf);
  for (auto _ : state) {
    vel::TOggData data(2 * kHalf);
    data.Open(std::make_unique<vel::TMemoryStream>(ogg.data(), ogg.size()));
    if (state.range(0)) data.SetEQCurve3(1.5f, 1.0f, 0.7f, 1.2f, 0);
    data.Play(false);
    while (data.Fill(block.data(), kHalf) > 0) {
    }
  }
  state.SetBytesProcessed(state.iterations() * 44100 * 4 * kSeconds);
}
BENCHMARK(BM_StreamFill)->ArgName("eq")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Sixteen looping streams pulled and summed by the stream mixer a period at a
// time as the device plays them (256 frames: the headless device's slice;
// 1024: an SDL callback); "core" is the share of one core at real-time rate.
void BM_SixteenStreamsMixed(benchmark::State& state) {
  const std::string& ogg = Music();
  std::vector<std::unique_ptr<vel::TOggData>> streams;
  vel::TOggPlayer player(16);
  for (int i = 0; i < 16; ++i) {
    streams.push_back(std::make_unique<vel::TOggData>(2 * kHalf));
    streams.back()->Open(std::make_unique<vel::TMemoryStream>(ogg.data(), ogg.size()));
    streams.back()->Play(true);
    player.SetSlot(i, streams.back().get());
  }
  const auto period = static_cast<uint32_t>(state.range(0)) * 4;
  std::vector<uint8_t> mix(period);
  for (auto _ : state) {
    player.Mix(mix.data(), period);
    benchmark::DoNotOptimize(mix.data());
  }
  const double audioSeconds = static_cast<double>(state.iterations()) * period / vel::kOggBytesPerSecond;
  state.counters["core"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SixteenStreamsMixed)->ArgName("frames")->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace
