// Presenting a 1280 x 720 back buffer: a full upload and a 60-row band, through
// the headless display (a copy into the shown frame) and the SDL streaming
// texture (needs an X display), each beside a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/headless_display.h"
#include "platform/sdl_display.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kBandTop = 330;
constexpr int32_t kBandRows = 60;

int64_t RowBytes(int32_t rows) { return int64_t{kWidth} * 4 * rows; }

void Present(benchmark::State& state, vel::TDisplayDevice& display, bool full) {
  if (display.CreateDevice() != 0 || display.SetFullScreen(false) != 0 ||
      display.CreateBackBuffer(kWidth, kHeight) != 0) {
    state.SkipWithError("no display");
    return;
  }
  vel::TBackBuffer* buffer = display.BackBuffer();
  for (auto _ : state) {
    if (!full)
      buffer->MarkRowsWritten(kBandTop, kBandTop + kBandRows);
    benchmark::DoNotOptimize(display.Present(full, false));
  }
  state.SetBytesProcessed(state.iterations() * RowBytes(full ? kHeight : kBandRows));
}

void BM_HeadlessFlipFull(benchmark::State& state) {
  vel::THeadlessDisplay display;
  Present(state, display, true);
}

void BM_HeadlessFlipBand(benchmark::State& state) {
  vel::THeadlessDisplay display;
  Present(state, display, false);
}

void BM_SdlFlipFull(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  vel::TSdlDisplay display;
  Present(state, display, true);
}

void BM_SdlFlipBand(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  vel::TSdlDisplay display;
  Present(state, display, false);
}

// The peer: copying the same rows with memcpy.
void BM_MemcpyRows(benchmark::State& state) {
  const auto rows = static_cast<int32_t>(state.range(0));
  std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight, 0xFF336699u);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), static_cast<size_t>(RowBytes(rows)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * RowBytes(rows));
}

} // namespace

BENCHMARK(BM_HeadlessFlipFull);
BENCHMARK(BM_HeadlessFlipBand);
BENCHMARK(BM_SdlFlipFull)->UseRealTime();
BENCHMARK(BM_SdlFlipBand)->UseRealTime();
BENCHMARK(BM_MemcpyRows)->Arg(kHeight)->Arg(kBandRows);
