// Loading a two-second effect whose last page declares 60,000,000 frames
// (240 MB of output) into an effect channel, beside libvorbisfile alone
// decoding the same bytes: the time of a load, and the most heap it held at
// once ("peak_bytes", counted by this program's operator new). The engine's
// load costs what the file holds, not what it declares.
#include "base/data_access.h"
#include "devices/effect_sound.h"
#include "devices/vorbis_file_dll.h"
#include "support/ogg_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

namespace {

std::atomic<int64_t> heapInUse{0};
std::atomic<int64_t> heapPeak{0};

// Each block carries its size in front of it, so delete can count it back.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t bytes) {
  auto* block = static_cast<unsigned char*>(std::malloc(bytes + kHeader));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(block) = bytes;
  const int64_t now = heapInUse.fetch_add(static_cast<int64_t>(bytes)) + static_cast<int64_t>(bytes);
  int64_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return block + kHeader;
}

void Free(void* p) {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  heapInUse.fetch_sub(static_cast<int64_t>(*reinterpret_cast<size_t*>(block)));
  std::free(block);
}

const std::string& ClaimingEffect() {
  static const std::string ogg = [] {
    if (!vel::LoadVorbisFileDLL("DLL\\wuvorbis.dll")) throw std::runtime_error("no wuvorbis");
    vel::test::TOggSpec spec;
    spec.frames = 88200;
    return vel::test::WithLastGranule(vel::test::MakeOgg(spec), 60'000'000);
  }();
  return ogg;
}

// Runs `work` once per iteration and reports the most heap above the start.
template <typename Work>
void MeasurePeak(benchmark::State& state, Work work) {
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t start = heapInUse.load();
    heapPeak.store(start);
    work();
    peak = std::max(peak, heapPeak.load() - start);
  }
  state.counters["peak_bytes"] = static_cast<double>(peak);
}

void BM_EffectLoadDeclaring240MB(benchmark::State& state) {
  const std::string& ogg = ClaimingEffect();
  vel::SetExistsHook([](const std::string& path) { return path == "voice.ogg"; });
  vel::SetOpenHook([&](const std::string&) { return std::make_unique<vel::TMemoryStream>(ogg.data(), ogg.size()); });
  vel::TKSAX7 device(vel::TSoundBackend::Headless);
  device.ChannelCount = 16;
  if (!device.Initialize()) throw std::runtime_error("no headless device");
  vel::TDSound effects(device);
  MeasurePeak(state, [&] {
    if (!effects.LoadFromFile(0, "voice.ogg", 0, true, 0)) throw std::runtime_error("the load failed");
    effects.Clear(0);
  });
  vel::SetExistsHook(nullptr);
  vel::SetOpenHook(nullptr);
}
BENCHMARK(BM_EffectLoadDeclaring240MB)->Unit(benchmark::kMillisecond);

void BM_VorbisFileDecodeDeclaring240MB(benchmark::State& state) {
  const std::string& ogg = ClaimingEffect();
  MeasurePeak(state, [&] { benchmark::DoNotOptimize(vel::test::DecodeOggReference(ogg).data()); });
}
BENCHMARK(BM_VorbisFileDecodeDeclaring240MB)->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(size_t bytes) { return Allocate(bytes); }
void* operator new[](size_t bytes) { return Allocate(bytes); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
