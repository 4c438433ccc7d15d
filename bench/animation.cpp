// Animations: loading a large ".b" beside expanding its compressed block
// alone (the same bytes, in the same run), and one frame (advance plus the
// draw commands) of 64 animations of 32 layers each (goal: under 0.5 ms).
#include "base/bpe_stream.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/image/argb_image.h"
#include "imaging/draw/draw_list.h"
#include "support/abmp_writer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using vel::ABMPKeyRecord;

// Eight motions of 32 layers of 32 keys, every key moving and fading.
vel::test::TABMPSpec LargeSpec(int32_t motions) {
  // Builds `motions` motions, each of 32 layers of 32 keys, so the argument sets the size: 8 gives
  // 8192 keys and 1 gives 1024.
  vel::test::TABMPSpec spec;
  for (int32_t m = 0; m < motions; ++m) {
    vel::test::TABMPMotionSpec motion{"motion" + std::to_string(m), {}};
    for (int32_t l = 0; l < 32; ++l) {
      // Only layer 0 gets 1 in this field; every other layer gets 0.
      vel::test::TABMPLayerSpec layer{"layer" + std::to_string(l), 12, uint8_t(l == 0 ? 1 : 0), {}};
      for (int32_t k = 0; k < 32; ++k) {
        ABMPKeyRecord key;
        // Keys sit 100 apart, from 0 for key 0 up to 3100 for key 31.
        key.time = k * 100;
        // Layers 3, 7, 11 and so on (every fourth layer) use draw type 4, and the rest use 2.
        key.drawType = uint8_t(l % 4 == 3 ? 4 : 2);
        // x moves with both layer and key, so no two layers line up: layer 2, key 5 gives x = 21
        // and y = 15.
        key.rect = {int16_t(l * 8 + k), int16_t(k * 3), 100, 100};
        key.positionMode = uint8_t(k % 6);
        key.colourMode = 1;
        // Opacity drops by one per key, from 255 at key 0 to 224 at key 31.
        key.opacity = uint8_t(255 - k);
        key.angle = int16_t(k * 10);
        // Only the last key of each layer carries an action.
        if (k == 31) key.action = 1;
        layer.keys.push_back(key);
      }
      motion.layers.push_back(std::move(layer));
    }
    spec.motions.push_back(std::move(motion));
  }
  return spec;
}

void BM_LoadLargeABMP(benchmark::State& state) {
  // The file is written once, outside the timed loop, so only the loading is measured.
  const vel::test::Bytes file = vel::test::WriteABMP(LargeSpec(8));
  for (auto _ : state) {
    // A fresh animation on each pass means every load starts from an empty object.
    vel::TAnimationBmp anim(nullptr, 0);
    vel::TMemoryStream stream(file);
    // Once an error is set, the loop stops at its next check.
    if (!anim.LoadFromStream(&stream, "large.b")) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(anim.Data().motions.size());
  }
  // This counts the whole file's size, as BM_ExpandBlockAlone does, so the two rates can be
  // compared directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_LoadLargeABMP)->Unit(benchmark::kMillisecond);

// The same file's compressed data block (after the magic, the tag and its count).
void BM_ExpandBlockAlone(benchmark::State& state) {
  const vel::test::Bytes file = vel::test::WriteABMP(LargeSpec(8));
  vel::TMemoryStream header(file);
  // The int32 at offset 32 holds the block's length, and the block itself starts right after it,
  // at 36.
  header.SetPosition(32);
  const int32_t n = header.ReadI32();
  // The block is copied out once so that every pass expands exactly the same bytes.
  const std::vector<uint8_t> block(file.begin() + 36, file.begin() + 36 + n);
  for (auto _ : state) {
    // Each pass hands a new stream to the decompressor, so the stream's setup is part of the
    // timing.
    auto expanded = vel::BpeDecompress(std::make_unique<vel::TMemoryStream>(block));
    benchmark::DoNotOptimize(expanded->Size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_ExpandBlockAlone)->Unit(benchmark::kMillisecond);

void BM_Frame64Animations(benchmark::State& state) {
  const vel::test::Bytes file = vel::test::WriteABMP(LargeSpec(1));
  // `picture` is declared before `anims`, so it outlives every animation that refers to it.
  vel::TARGB8888 picture;
  picture.SetSize(100, 100);
  std::vector<std::unique_ptr<vel::TAnimationBmp>> anims;
  for (int32_t i = 0; i < 64; ++i) {
    anims.push_back(std::make_unique<vel::TAnimationBmp>(nullptr, 0));
    vel::TMemoryStream stream(file);
    anims.back()->LoadFromStream(&stream, "a.b");
    anims.back()->Images().Add().SetImage(&picture);
    // Start times are staggered by 37 (animation 10 starts at 370), so the animations do not all
    // sit on the same key.
    anims.back()->SetLayerTime(-1, i * 37);
  }
  vel::TARGB8888 target;
  target.SetSize(1280, 720);
  // The list is sized to the 1280 x 720 target once, before the timed frames.
  vel::TARGB8888CellDraw list;
  list.ResizeToImage(&target);
  for (auto _ : state) {
    // Resetting each frame keeps commands from piling up across passes.
    list.ResetFrame();
    for (int32_t i = 0; i < 64; ++i) {
      // Each frame moves time on by 16, against keys that are 100 apart.
      anims[size_t(i)]->Advance(16);
      // Animations are spread diagonally: the last one, i = 63, lands at (1008, 504), inside the
      // target.
      anims[size_t(i)]->DrawTo(list, i * 16, i * 8, i, 255);
    }
    benchmark::DoNotOptimize(list.CommandCount());
  }
}
BENCHMARK(BM_Frame64Animations)->Unit(benchmark::kMicrosecond);

} // namespace
