// One frame of 200 image objects, each a small picture moving with one of
// the easing curves and fading: Update plus the draw commands, in microseconds.
#include "base/data_access.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/caches.h"
#include "imaging/draw/draw_list.h"
#include "objects/image_lib.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A 64 × 48 picture of one colour, saved to the bytes that the open hook below serves.
std::vector<uint8_t> PictureFile() {
  vel::TARGB8888 picture;
  picture.SetSize(64, 48);
  for (uint32_t& p : picture.Store()->pixels) p = 0xC0408060;
  vel::TMemoryStream out;
  picture.SaveToStream(&out);
  return out.TakeBytes();
}

void BM_Frame200Images(benchmark::State& state) {
  vel::CreateABMPManagers();
  const std::vector<uint8_t> file = PictureFile();
  // Only "pic.bmp" exists, and each open returns a new memory stream over the same bytes; the hook
  // holds file by reference, so both hooks are cleared before it goes out of scope.
  vel::SetExistsHook([](const std::string& path) { return path == "pic.bmp"; });
  vel::SetOpenHook([&file](const std::string&) { return std::make_unique<vel::TMemoryStream>(file); });
  std::vector<std::unique_ptr<vel::TImageLib>> images;
  for (int32_t i = 0; i < 200; ++i) {
    auto image = std::make_unique<vel::TImageLib>();
    if (!image->LoadFile("pic.bmp")) state.SkipWithError("load failed");
    // Move types cycle through 1..6, and the anchor through 0..2 on both axes.
    image->SetMoveType(1 + i % 6);
    image->SetAnchor(i % 3, i % 3);
    image->Appear();
    images.push_back(std::move(image));
  }
  vel::TARGB8888 target;
  target.SetSize(1280, 720);
  vel::TARGB8888CellDraw list;
  list.ResizeToImage(&target);
  int32_t frame = 0;
  for (auto _ : state) {
    list.ResetFrame();
    for (size_t i = 0; i < images.size(); ++i) {
      vel::TImageLib& image = *images[i];
      // A finished move or fade is restarted at once, so every object is moving and fading in
      // every frame; the fade alternates between 64 and 255.
      if (!image.Moving())
        image.MoveTo(int32_t((i * 37 + frame) % 1200), int32_t((i * 53) % 680), int32_t(i % 8), 800);
      if (!image.Fading()) image.FadeTo(image.TargetAlpha() == 255 ? 64 : 255, 500);
      image.Update(1, 16);
      image.Draw(&list, 1, 0, 0);
    }
    ++frame;
    benchmark::DoNotOptimize(list.CommandCount());
  }
  // The images are destroyed before the managers they drew from are freed.
  images.clear();
  vel::SetExistsHook(nullptr);
  vel::SetOpenHook(nullptr);
  vel::FreeARGB8888Manager();
  vel::FreeWaveDataManager();
}
BENCHMARK(BM_Frame200Images)->Unit(benchmark::kMicrosecond);

} // namespace
