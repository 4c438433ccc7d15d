// Throughput of the compressed stream and the checksums, each beside a plain
// memory copy and zlib of the same bytes. Bytes processed are always the
// uncompressed input's.
#include "base/bpe_stream.h"
#include "base/checked_stream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// 1 MiB of the engine's own sources, then 1 MiB of binary: 16-bit sound
// samples and rows of an image.
Bytes MakeInput() {
  // The source folder is found from this file's compile-time path: two levels up, then "src".
  // Every regular file under it is appended.
  Bytes text;
  const auto src = std::filesystem::path(__FILE__).parent_path().parent_path() / "src";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    text.insert(text.end(), std::istreambuf_iterator<char>(file), {});
  }
  // Without this check, the loop below would never end, since appending empty text never grows the
  // input.
  if (text.empty()) throw std::runtime_error("no source files under " + src.string());
  Bytes input;
  while (input.size() < (1u << 20)) input.insert(input.end(), text.begin(), text.end());
  input.resize(1u << 20);

  std::mt19937 rng(1);
  double phase = 0;
  for (int i = 0; i < 128 * 1024; ++i) {
    // The step grows from 0.031 to 0.08099 over 5000 samples, then starts again.
    phase += 0.031 + 0.00001 * (i % 5000);
    // A sine of amplitude 9000, plus noise from -100 to 99.
    const auto sample = static_cast<int16_t>(9000 * std::sin(phase) + static_cast<int>(rng() % 200) - 100);
    // The same sample goes into both channels, low byte first: 131,072 samples × 2 channels × 2
    // bytes = 512 KiB.
    for (int channel = 0; channel < 2; ++channel)
      input.insert(input.end(), {static_cast<uint8_t>(sample), static_cast<uint8_t>(sample >> 8)});
  }
  // 256 rows × 512 pixels × 4 bytes add another 512 KiB, bringing the input to 2 MiB.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 512; ++x)
      input.insert(input.end(), {static_cast<uint8_t>(x / 2 + y), static_cast<uint8_t>(y), static_cast<uint8_t>(x / 3 + rng() % 4), 0xFF});
  return input;
}

const Bytes& Input() {
  static const Bytes input = MakeInput();
  return input;
}

const Bytes& BpePacked() {
  // Packed once, on the first call, and reused both as the decompressor's input and for the ratio.
  static const Bytes packed = vel::BpeCompress(std::make_unique<vel::TMemoryStream>(Input()))->Bytes();
  return packed;
}

const Bytes& ZlibPacked() {
  static const Bytes packed = [] {
    // compressBound gives the largest possible output. compress2 then writes the real length into
    // `size`, and the buffer is cut to it.
    Bytes out(compressBound(Input().size()));
    uLongf size = out.size();
    compress2(out.data(), &size, Input().data(), Input().size(), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
  }();
  return packed;
}

void Done(benchmark::State& state, size_t packedSize) {
  // Every benchmark counts the 2,097,152 uncompressed bytes per pass, whichever direction it runs.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Input().size()));
  // The ratio is packed size over input size: 700,000 packed bytes would give about 0.334. A size
  // of 0 adds no ratio counter.
  if (packedSize) state.counters["ratio"] = static_cast<double>(packedSize) / Input().size();
}

void BM_Memcpy(benchmark::State& state) {
  Bytes out(Input().size());
  for (auto _ : state) {
    std::memcpy(out.data(), Input().data(), out.size());
    benchmark::ClobberMemory();
  }
  Done(state, 0);
}

void BM_BpeDecompress(benchmark::State& state) {
  for (auto _ : state) {
    auto out = vel::BpeDecompress(std::make_unique<vel::TMemoryStream>(BpePacked()));
    benchmark::DoNotOptimize(out);
  }
  Done(state, BpePacked().size());
}

void BM_ZlibInflate(benchmark::State& state) {
  Bytes out(Input().size());
  for (auto _ : state) {
    // `size` is reset on each pass because uncompress overwrites it with the output's length.
    uLongf size = out.size();
    benchmark::DoNotOptimize(uncompress(out.data(), &size, ZlibPacked().data(), ZlibPacked().size()));
    benchmark::ClobberMemory();
  }
  Done(state, ZlibPacked().size());
}

void BM_BpeCompress(benchmark::State& state) {
  for (auto _ : state) {
    auto out = vel::BpeCompress(std::make_unique<vel::TMemoryStream>(Input()));
    benchmark::DoNotOptimize(out);
  }
  // The ratio comes from the pack built once, not from this pass's output.
  Done(state, BpePacked().size());
}

void BM_ZlibDeflate(benchmark::State& state) {
  Bytes out(compressBound(Input().size()));
  for (auto _ : state) {
    uLongf size = out.size();
    benchmark::DoNotOptimize(compress2(out.data(), &size, Input().data(), Input().size(), Z_DEFAULT_COMPRESSION));
    benchmark::ClobberMemory();
  }
  Done(state, ZlibPacked().size());
}

void BM_LaneChecksum(benchmark::State& state) {
  // The checksum covers the whole 2 MiB input.
  for (auto _ : state) benchmark::DoNotOptimize(vel::LaneChecksum(Input().data(), Input().size()));
  Done(state, 0);
}

void BM_CRC16(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vel::CRC16(Input().data(), Input().size()));
  Done(state, 0);
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BpeDecompress);
BENCHMARK(BM_ZlibInflate);
BENCHMARK(BM_BpeCompress);
BENCHMARK(BM_ZlibDeflate);
BENCHMARK(BM_LaneChecksum);
BENCHMARK(BM_CRC16);

} // namespace
