// Composing a 1280x720 frame of four full-screen translucent layers through the
// draw list: from scratch on one thread and on the worker pool, unchanged, and
// with one small sprite moving; beside pixman compositing the same four layers
// (OVER, one thread) in the same run.
#include "imaging/draw/draw_list.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int32_t Width = 1280;
constexpr int32_t Height = 720;

// Four random full-screen layers, a 64 x 64 sprite, and a draw list sized to the target.
struct Scene {
  std::vector<std::unique_ptr<vel::TARGB8888>> layers;
  vel::TARGB8888 sprite;
  vel::TARGB8888 target;
  vel::TARGB8888CellDraw list;

  Scene() {
    // A fixed seed gives every run the same layers and sprite.
    std::mt19937 rng(3);
    for (int i = 0; i < 4; ++i) {
      layers.push_back(std::make_unique<vel::TARGB8888>());
      layers.back()->SetSize(Width, Height);
      // Random 32-bit values leave alpha random as well, so the layers are translucent.
      for (auto& p : layers.back()->Store()->pixels) p = rng();
      layers.back()->UpdateHasAlpha();
    }
    sprite.SetSize(64, 64);
    // The OR sets each pixel's top bit, so its high byte is 128 or more.
    for (auto& p : sprite.Store()->pixels) p = rng() | 0x80000000u;
    sprite.UpdateHasAlpha();
    target.SetSize(Width, Height);
    list.ResizeToImage(&target);
  }

  void AddLayers() {
    for (auto& layer : layers)
      list.AddDraw(0, 0, 0, 0, Width, Height, 1, 0, layer.get(), 0, 255, 0, 0xFFFFFF, 2);
  }
};

void BM_FullRedraw(benchmark::State& state) {
  Scene scene;
  // Argument 0 renders on one thread; 1 uses the worker pool.
  scene.list.SetParallel(state.range(0) != 0);
  for (auto _ : state) {
    // Resetting the list first makes every pass a redraw from scratch.
    scene.list.ResetFrame();
    scene.AddLayers();
    scene.list.Render(0xFF000000, false, 65535);
  }
  // Four layers of 921,600 pixels each make 3,686,400 items per frame.
  state.SetItemsProcessed(state.iterations() * Width * Height * 4);
}
BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(1)->ArgName("parallel")->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state) {
  Scene scene;
  // Four frames are rendered before timing without any reset, so the timed frames submit exactly
  // the commands the list has already seen.
  for (int i = 0; i < 4; ++i) {
    scene.AddLayers();
    scene.list.Render(0xFF000000, false, 65535);
  }
  for (auto _ : state) {
    scene.AddLayers();
    scene.list.Render(0xFF000000, false, 65535);
  }
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

void BM_MovingSprite(benchmark::State& state) {
  Scene scene;
  int32_t x = 0;
  int64_t bands = 0;
  for (auto _ : state) {
    scene.AddLayers();
    // The sprite is added after the layers, so it is drawn on top of them.
    scene.list.AddDraw(x, 300, 0, 0, 64, 64, 2, 0, &scene.sprite, 0, 255, 0, 0xFFFFFF, 2);
    scene.list.Render(0xFF000000, false, 65535);
    // x steps by 7 and wraps below 1216, so the sprite's right edge stays at 1279 or less, inside
    // the width.
    x = (x + 7) % (Width - 64);
    // Sums the bands drawn this frame; the counter reports the average per frame.
    for (int32_t b = 0; b < scene.list.BandCount(); ++b) bands += scene.list.BandDrawn(b);
  }
  state.counters["bands_per_frame"] = benchmark::Counter(double(bands) / double(state.iterations()));
}
BENCHMARK(BM_MovingSprite)->Unit(benchmark::kMicrosecond);

void BM_PixmanFourLayers(benchmark::State& state) {
  Scene scene;
  std::vector<pixman_image_t*> sources;
  // Each wrapper uses the layer's pixel storage in place.
  for (auto& layer : scene.layers)
    sources.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, layer->Store()->pixels.data(),
                                               Width * 4));
  pixman_image_t* dest =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, scene.target.Store()->pixels.data(), Width * 4);
  for (auto _ : state) {
    for (auto* source : sources)
      pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, Width, Height);
    benchmark::ClobberMemory();
  }
  for (auto* source : sources) pixman_image_unref(source);
  pixman_image_unref(dest);
  // Counts the same items per frame as BM_FullRedraw, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * Width * Height * 4);
}
BENCHMARK(BM_PixmanFourLayers)->Unit(benchmark::kMillisecond);

} // namespace
