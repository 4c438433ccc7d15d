// Writing a whole 1280 x 720 frame into 32-bit surface memory beside a plain
// memory copy of the same frame, and the 16- and 24-bit writers for scale.
#include "imaging/image/surface_writers.h"
#include "platform/surface.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720;

struct TFrame {
  vel::TPixelStore picture{kWidth, kHeight};
  std::vector<uint8_t> memory;
  vel::TSurfaceDesc desc;

  TFrame(int32_t bitCount, uint32_t greenMask) {
    // Multiplying by a large odd constant and truncating to 32 bits gives varied pixels without a
    // random generator.
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = uint32_t(i * 2654435761u);
    desc.width = kWidth;
    desc.height = kHeight;
    // Rows have no padding: the pitch is 1280 * 4, * 3 or * 2 bytes for 32, 24 and 16 bits.
    desc.pitch = kWidth * bitCount / 8;
    desc.rgbBitCount = bitCount;
    desc.greenMask = greenMask;
    memory.assign(size_t(desc.pitch) * kHeight, 0);
    desc.bits = memory.data();
  }
};

void Done(benchmark::State& state) {
  // Every case counts the 32-bit source, 1280 * 720 * 4 bytes per iteration, so rates compare
  // across output depths.
  state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}

void BM_Memcpy(benchmark::State& state) {
  TFrame frame(32, 0);
  for (auto _ : state) {
    std::memcpy(frame.memory.data(), frame.picture.pixels.data(), frame.memory.size());
    // The clobber keeps the copy from being dropped as unused.
    benchmark::ClobberMemory();
  }
  Done(state);
}
BENCHMARK(BM_Memcpy);

void BM_WriteSurface(benchmark::State& state, int32_t bitCount, uint32_t greenMask) {
  TFrame frame(bitCount, greenMask);
  for (auto _ : state) {
    vel::WriteSurface(frame.picture, frame.desc, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  Done(state);
}
BENCHMARK_CAPTURE(BM_WriteSurface, 32, 32, 0);
BENCHMARK_CAPTURE(BM_WriteSurface, 24, 24, 0);
// At 16 bits only the green mask tells 565 from 555.
BENCHMARK_CAPTURE(BM_WriteSurface, 565, 16, 0x07E0);
BENCHMARK_CAPTURE(BM_WriteSurface, 555, 16, 0x03E0);

} // namespace
