// The stream mixer's summing of sixteen decoded slots into one half of the
// default stream buffer (StreamLength 131072), beside SDL_MixAudioFormat
// adding the same sixteen buffers; and the whole-file decode of a 5-second
// effect into a static wave (the main thread's stall when an effect loads),
// beside libvorbisfile decoding the same file alone.
#include "base/stream.h"
#include "devices/effect_sound.h"
#include "devices/ksax7.h"
#include "devices/ogg_player.h"
#include "devices/vorbis_file_dll.h"
#include "support/ogg_fixture.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

constexpr uint32_t kHalf = 131072 / 2;
constexpr int kSlots = 16;

// Sixteen halves of different tones at a level where sums clamp now and then.
const std::vector<std::vector<uint8_t>>& SlotHalves() {
  static const auto halves = [] {
    std::vector<std::vector<uint8_t>> out(kSlots, std::vector<uint8_t>(kHalf));
    for (int slot = 0; slot < kSlots; ++slot)
      for (uint32_t i = 0; i < kHalf / 2; ++i) {
        const auto s = static_cast<int16_t>(std::lround(6000 * std::sin(0.001 * (slot + 1) * i)));
        std::memcpy(out[slot].data() + i * 2, &s, 2);
      }
    return out;
  }();
  return halves;
}

void BM_MixFramesSixteenSlots(benchmark::State& state) {
  std::array<const uint8_t*, kSlots> sources{};
  for (int slot = 0; slot < kSlots; ++slot) sources[slot] = SlotHalves()[slot].data();
  std::vector<uint8_t> dest(kHalf);
  for (auto _ : state) {
    vel::MixFrames(dest.data(), sources, kHalf, 255);
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kHalf * kSlots);
}
BENCHMARK(BM_MixFramesSixteenSlots);

void BM_SdlMixAudioFormatSixteenSlots(benchmark::State& state) {
  std::vector<uint8_t> dest(kHalf);
  for (auto _ : state) {
    std::fill(dest.begin(), dest.end(), 0);
    for (int slot = 0; slot < kSlots; ++slot)
      SDL_MixAudioFormat(dest.data(), SlotHalves()[slot].data(), AUDIO_S16LSB, kHalf, SDL_MIX_MAXVOLUME);
    benchmark::DoNotOptimize(dest.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kHalf * kSlots);
}
BENCHMARK(BM_SdlMixAudioFormatSixteenSlots);

const std::string& FiveSecondEffect() {
  static const std::string ogg = [] {
    if (!vel::LoadVorbisFileDLL("DLL\\wuvorbis.dll")) throw std::runtime_error("no wuvorbis");
    vel::test::TOggSpec spec;
    spec.frames = 44100 * 5;
    return vel::test::MakeOgg(spec);
  }();
  return ogg;
}

void BM_LoadOggToWaveDataFiveSeconds(benchmark::State& state) {
  const std::string& ogg = FiveSecondEffect();
  vel::TKSAX7 device(vel::TSoundBackend::Headless);
  device.ChannelCount = 16;
  if (!device.Initialize()) throw std::runtime_error("no headless device");
  for (auto _ : state) {
    vel::TMemoryStream stream(ogg.data(), ogg.size());
    bool overBudget = false;
    auto wave = vel::LoadOggToWaveData(device, &stream, overBudget);
    benchmark::DoNotOptimize(wave.get());
  }
}
BENCHMARK(BM_LoadOggToWaveDataFiveSeconds)->Unit(benchmark::kMillisecond);

void BM_VorbisFileDecodeFiveSeconds(benchmark::State& state) {
  const std::string& ogg = FiveSecondEffect();
  for (auto _ : state) benchmark::DoNotOptimize(vel::test::DecodeOggReference(ogg).data());
}
BENCHMARK(BM_VorbisFileDecodeFiveSeconds)->Unit(benchmark::kMillisecond);

} // namespace
