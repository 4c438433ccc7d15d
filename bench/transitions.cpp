// One 1280x720 frame of a scene (a full-screen picture and a sprite) composed
// and presented whole: plainly, during a cross-fade and during a rule wipe
// (both mixing into the spare buffer at no priority); beside pixman blending
// the old screen OVER the new one through a constant half-alpha mask (one
// thread) in the same run. The goal: a transition frame costs at most 1.5
// times a plain one.
#include "base/data_access.h"
#include "base/stream.h"
#include "imaging/draw/blend_kernels.h"
#include "objects/vel_graphic.h"
#include "platform/surface.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t Width = 1280;
constexpr int32_t Height = 720;

// A present target that is its own back buffer: Lock hands out one 32-bit 1280 x 720 buffer, and
// Flip, Unlock and MarkRowsWritten do nothing, so a frame's cost is the composition and the write
// into this memory.
class Display : public vel::TPresentTarget, public vel::TLockableSurface {
public:
  Display() : pixels_(size_t(Width) * Height) {}
  vel::TLockableSurface* BackBuffer() override { return this; }
  bool Flip(bool) override { return true; }
  bool Lock(vel::TSurfaceDesc& desc) override {
    desc = {reinterpret_cast<uint8_t*>(pixels_.data()), Width, Height, Width * 4, 32, 0xFF00};
    return true;
  }
  void Unlock() override {}
  void MarkRowsWritten(int32_t, int32_t) override {}

private:
  std::vector<uint32_t> pixels_;
};

struct Scene {
  vel::TARGB8888 picture;
  vel::TARGB8888 sprite;
  vel::TVelGraphic graphic;
  Display display;
  int32_t x = 0;

  Scene() {
    // The fixed seed gives the same picture and sprite in every run.
    std::mt19937 rng(5);
    picture.SetSize(Width, Height);
    for (auto& p : picture.Store()->pixels) p = rng() | 0xFF000000u;
    picture.UpdateHasAlpha();
    sprite.SetSize(96, 96);
    // Setting the top bit keeps the sprite's alpha within 0x80..0xFF, so it blends, while the
    // picture's forced 0xFF alpha keeps it opaque.
    for (auto& p : sprite.Store()->pixels) p = rng() | 0x80000000u;
    sprite.UpdateHasAlpha();
    graphic.SetScreenSize(Width, Height);
    // One full frame is drawn before Freeze, so Freeze works on a drawn screen.
    Frame();
    graphic.Freeze(vel::TVelGraphic::kNoPriority);
  }

  // Every band is drawn and presented, as in the frames of a transition.
  void Frame() {
    vel::TARGB8888CellDraw& list = graphic.DrawList();
    list.ResetFrame();
    list.AddDraw(0, 0, 0, 0, Width, Height, 0, 0, &picture, 0, 255, 0, 0xFFFFFF, vel::bmCopy);
    list.AddDraw(x, 300, 0, 0, 96, 96, 10, 0, &sprite, 0, 255, 0, 0xFFFFFF, vel::bmNormal);
    // The sprite moves 7 pixels a frame and x stays within 0..1183, so its right edge never passes
    // 1279.
    x = (x + 7) % (Width - 96);
    graphic.DrawFrame(false, vel::TVelGraphic::kNoPriority);
    graphic.Present(&display, true, false);
  }
};

// A grey ramp as the rule picture, served through data access.
class RuleFile {
public:
  RuleFile() {
    vel::TARGB8888 rule;
    rule.SetSize(Width, Height);
    for (int32_t y = 0; y < Height; ++y) {
      uint32_t* row = rule.Store()->Row(y);
      for (int32_t x = 0; x < Width; ++x) {
        // The grey rises from 0 at the top-left toward the bottom-right: at (1279, 719) it is 1998
        // * 255 / 2000 = 254.
        const auto grey = uint32_t((x + y) * 255 / (Width + Height));
        row[x] = 0xFF000000 | grey << 16 | grey << 8 | grey;
      }
    }
    rule.SaveToStream(&bytes_);
    // The hooks answer only "rule.bmp", and each open builds a new stream from the saved bytes;
    // they capture this, so the destructor clears both.
    vel::SetExistsHook([](const std::string& path) { return path == "rule.bmp"; });
    vel::SetOpenHook([this](const std::string& path) -> std::unique_ptr<vel::TMemoryStream> {
      if (path != "rule.bmp") return nullptr;
      return std::make_unique<vel::TMemoryStream>(bytes_.Bytes());
    });
  }
  ~RuleFile() {
    vel::SetExistsHook(nullptr);
    vel::SetOpenHook(nullptr);
  }

private:
  vel::TMemoryStream bytes_;
};

void BM_PlainFrame(benchmark::State& state) {
  Scene scene;
  // This ends the transition set up by the constructor's Freeze, so these frames have nothing to
  // mix.
  scene.graphic.EndTransition();
  for (auto _ : state) scene.Frame();
  // Items are the pixels of one frame per iteration.
  state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond);

void BM_CrossFadeFrame(benchmark::State& state) {
  Scene scene;
  // A length of 1 << 30 with Update at 1 << 29 parks the transition halfway and far from its end,
  // so every timed frame mixes at the same point.
  scene.graphic.StartTransitionIn(1 << 30, vel::TVelGraphic::kNoPriority, "");
  scene.graphic.Update(1 << 29);
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMillisecond);

void BM_RuleWipeFrame(benchmark::State& state) {
  // The RuleFile is built before the Scene, so its hooks serve rule.bmp when the transition
  // starts; it is destroyed after the Scene.
  RuleFile rule;
  Scene scene;
  scene.graphic.StartTransitionIn(1 << 30, vel::TVelGraphic::kNoPriority, "rule.bmp");
  scene.graphic.Update(1 << 29);
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(BM_RuleWipeFrame)->Unit(benchmark::kMillisecond);

void BM_PixmanOverOfTheTwoScreens(benchmark::State& state) {
  Scene scene;
  std::vector<uint32_t> spare(size_t(Width) * Height);
  // const_cast lets pixman wrap the graphic's screens in place, and they are only read.
  auto* captured = const_cast<vel::TPixelStore*>(scene.graphic.CapturedScreen().Store());
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, captured->pixels.data(), Width * 4);
  auto* screen = const_cast<vel::TPixelStore*>(scene.graphic.CurrentScreen().Store());
  pixman_image_t* current = pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, screen->pixels.data(), Width * 4);
  pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, spare.data(), Width * 4);
  // Alpha 0x8000 out of 0xFFFF gives the half mask; only the alpha of a solid mask matters here.
  const pixman_color_t half{0, 0, 0, 0x8000};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  for (auto _ : state) {
    // SRC refills spare with the new screen on each round, so OVER always starts from the same
    // picture rather than from the last mix.
    pixman_image_composite32(PIXMAN_OP_SRC, current, nullptr, dest, 0, 0, 0, 0, 0, 0, Width, Height);
    pixman_image_composite32(PIXMAN_OP_OVER, source, mask, dest, 0, 0, 0, 0, 0, 0, Width, Height);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  pixman_image_unref(dest);
  pixman_image_unref(current);
  pixman_image_unref(source);
  state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(BM_PixmanOverOfTheTwoScreens)->Unit(benchmark::kMillisecond);

} // namespace
