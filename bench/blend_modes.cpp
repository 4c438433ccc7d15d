// Blend modes and fills on 1280 x 720 pictures of random pixels (random alpha
// too), one thread, beside pixman's nearest operation on the same pictures and
// a plain memory copy of the same bytes. Items are pixels.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "imaging/image/argb_image.h"
#include "imaging/draw/blend_kernels.h"
#include "imaging/draw/blend_rows.h"

namespace {

using vel::TARGB8888;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
// The picture holds 921,600 pixels, and every benchmark here counts that many items per pass.
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

// Evaluated during static initialisation, so the kernel target is added to the report's context
// before any run; the bool exists only to hold the call.
const bool kTargetNamed = (benchmark::AddCustomContext("pixel_kernels", vel::PixelKernelTarget()), true);

// `source` and `original` hold random pixels. `destination` starts as a copy of `original` and is
// put back after every timed pass.
struct Pictures {
  TARGB8888 source, destination, original;

  Pictures() {
    // A fixed seed gives every run the same pixels.
    std::mt19937 rng(42);
    for (TARGB8888* image : {&source, &original}) {
      image->SetSize(kWidth, kHeight);
      // Each rng() value fills all 32 bits, so alpha is random too.
      for (uint32_t& p : image->Store()->pixels) p = rng();
      // The pixels were written straight through Store(), so the alpha flag must be recomputed.
      image->UpdateHasAlpha();
    }
    destination.Assign(&original);
  }
};

Pictures& Shared() {
  // A function-local static builds the pictures once, on the first call, and every benchmark in
  // this file shares them.
  static Pictures pictures;
  return pictures;
}

void Finish(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kPixels); }

void BM_DrawBlend(benchmark::State& state) {
  Pictures& p = Shared();
  int32_t mode = int32_t(state.range(0));
  int32_t opacity = int32_t(state.range(1));
  for (auto _ : state) {
    // Blends the whole source onto the whole destination, with the mode and opacity taken from the
    // arguments.
    p.source.DrawBlend(&p.destination, 0, 0, 0, 0, kWidth, kHeight, 0, 0xFFFFFF, opacity, mode, 0, kHeight);
    // ClobberMemory forces the blend's writes to be treated as visible, so they cannot be dropped.
    benchmark::ClobberMemory();
    // Keep the destination from saturating toward a fixed picture.
    state.PauseTiming();
    // Restores all 3,686,400 bytes while timing is paused, so each pass blends onto the same
    // input.
    std::memcpy(p.destination.Store()->pixels.data(), p.original.Store()->pixels.data(), size_t(kPixels) * 4);
    state.ResumeTiming();
  }
  Finish(state);
}
BENCHMARK(BM_DrawBlend)
    ->ArgNames({"mode", "opacity"})
    ->Args({vel::bmCopy, 255})
    ->Args({vel::bmNormal, 255})
    ->Args({vel::bmNormal, 200})
    ->Args({vel::bmScreen, 255})
    ->Args({vel::bmMultiply, 255})
    ->Args({vel::bmDifference, 255})
    ->Args({vel::bmLighten, 255})
    ->Args({vel::bmDarken, 255})
    ->Args({vel::bmAdd, 255});

void BM_FillRectBlend(benchmark::State& state) {
  Pictures& p = Shared();
  int32_t mode = int32_t(state.range(0));
  for (auto _ : state) {
    p.destination.FillRectBlend(0, 0, kWidth, kHeight, 0x80C06040, mode, 0, kHeight);
    benchmark::ClobberMemory();
    state.PauseTiming();
    std::memcpy(p.destination.Store()->pixels.data(), p.original.Store()->pixels.data(), size_t(kPixels) * 4);
    state.ResumeTiming();
  }
  Finish(state);
}
// DenseRange runs every integer value from bmCopy to bmAdd inclusive, one benchmark per value.
BENCHMARK(BM_FillRectBlend)->ArgName("mode")->DenseRange(vel::bmCopy, vel::bmAdd);

// The threshold draw, the two-picture mix and the average, over the same pictures.
void BM_MaskMixAverage(benchmark::State& state) {
  Pictures& p = Shared();
  // 0 runs the threshold draw, 1 the two-picture mix and 2 the average.
  int32_t which = int32_t(state.range(0));
  for (auto _ : state) {
    if (which == 0) p.source.DrawMasked(&p.destination, 0, 0, 0, 0, kWidth, kHeight, 0, 0xFFFFFF, 128, 1, 0, kHeight);
    // The mix reads `original` as its second picture, and `original` never changes, so each pass
    // gets the same inputs.
    if (which == 1) p.source.DrawDirect(&p.destination, &p.original, 0, 0, 0, 0, kWidth, kHeight, 100);
    if (which == 2) p.source.AverageInto(&p.destination, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
    state.PauseTiming();
    std::memcpy(p.destination.Store()->pixels.data(), p.original.Store()->pixels.data(), size_t(kPixels) * 4);
    state.ResumeTiming();
  }
  Finish(state);
}
BENCHMARK(BM_MaskMixAverage)->ArgName("masked_direct_average")->DenseRange(0, 2);

void BM_PixmanComposite(benchmark::State& state) {
  Pictures& p = Shared();
  // The pixman operator comes straight from the argument.
  auto op = pixman_op_t(state.range(0));
  // pixman_image_create_bits uses the given pixel storage in place, so pixman writes into
  // `destination` itself, and the memcpy restore reaches the same bytes.
  auto wrap = [](TARGB8888& image) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, image.Store()->pixels.data(), kWidth * 4);
  };
  pixman_image_t* src = wrap(p.source);
  pixman_image_t* dst = wrap(p.destination);
  for (auto _ : state) {
    pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
    state.PauseTiming();
    std::memcpy(p.destination.Store()->pixels.data(), p.original.Store()->pixels.data(), size_t(kPixels) * 4);
    state.ResumeTiming();
  }
  // The wrappers are released only after the loop, and the storage they point into stays alive in
  // the shared static.
  pixman_image_unref(src);
  pixman_image_unref(dst);
  Finish(state);
}
BENCHMARK(BM_PixmanComposite)
    ->ArgName("op")
    ->Arg(PIXMAN_OP_OVER)
    ->Arg(PIXMAN_OP_ADD)
    ->Arg(PIXMAN_OP_MULTIPLY)
    ->Arg(PIXMAN_OP_SCREEN)
    ->Arg(PIXMAN_OP_DIFFERENCE)
    ->Arg(PIXMAN_OP_LIGHTEN)
    ->Arg(PIXMAN_OP_DARKEN);

void BM_PixmanFill(benchmark::State& state) {
  Pictures& p = Shared();
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                 p.destination.Store()->pixels.data(), kWidth * 4);
  // Each channel of a pixman colour has 16 bits.
  pixman_color_t colour{0x6060, 0x3030, 0x2020, 0x8080};
  pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
    state.PauseTiming();
    std::memcpy(p.destination.Store()->pixels.data(), p.original.Store()->pixels.data(), size_t(kPixels) * 4);
    state.ResumeTiming();
  }
  pixman_image_unref(solid);
  pixman_image_unref(dst);
  Finish(state);
}
BENCHMARK(BM_PixmanFill);

void BM_Memcpy(benchmark::State& state) {
  Pictures& p = Shared();
  for (auto _ : state) {
    // Every pass writes the same bytes, so no restore is needed.
    std::memcpy(p.destination.Store()->pixels.data(), p.source.Store()->pixels.data(), size_t(kPixels) * 4);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
BENCHMARK(BM_Memcpy);

} // namespace
