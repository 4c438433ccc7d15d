// Frames of the engine object at 1280 x 720 on the headless display, driven
// by a test clock: an unchanged scene (the script waits, no band changes) and
// a scene with one 128 x 128 translucent sprite moving 4 pixels a frame (two
// bands redrawn and presented), beside a memcpy of one whole frame, the cost
// of showing every pixel once. Times are per frame, in microseconds.
#include "base/data_access.h"
#include "base/error_log.h"
#include "base/pack_writer.h"
#include "base/system_data.h"
#include "devices/directx_pack.h"
#include "devices/ksgx7.h"
#include "imaging/draw/draw_list.h"
#include "platform/clock.h"
#include "platform/headless_display.h"
#include "script/interpreter/vel_script.h"
#include "shell/vel_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kSprite = 128;

class TBenchWindow final : public vel::TEngineWindow {
public:
  uint32_t Color() const override { return color_; }
  void SetColor(uint32_t color) override { color_ = color; }
  bool IsActiveWindow() const override { return true; }
  void SetCaption(std::string_view) override {}
  void MinimizeWindow() override {}
  void Terminate() override { std::abort(); }

private:
  uint32_t color_ = 0;
};

// A game folder whose start-up script waits at its top, made the current
// folder, with the engine set up and started over a headless display.
class TBenchEngine {
public:
  TBenchEngine() {
    std::string folder = (std::filesystem::temp_directory_path() / "vel_bench_engine_XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    folder_ = folder;
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(folder_ / "GameData");
    {
      const std::string script = "@@reset\n@@top\n\\clk\n";
      vel::TPackWriter writer(folder_ / "GameData" / "data0.pack", {});
      writer.Add("StartUp.s", std::vector<uint8_t>(script.begin(), script.end()));
      writer.Finish();
    }
    std::filesystem::current_path(folder_);
    vel::SetErrorLogFolder(folder_);
    vel::SetClockSource(&clock_);
    savedConfig_ = vel::SystemConfig;
    vel::SystemConfig.ScreenWidth = kWidth;
    vel::SystemConfig.ScreenHeight = kHeight;
    vel::SystemConfig.FPSLimit = 60;
    if (!vel::OpenPacks("GameData\\", "") || !ksgx_.FirstInitialize()) std::abort();
    pack_.ApplyScreenMode();
    if (!engine_.Setup(pack_)) std::abort();
    engine_.Start();
    for (int i = 0; i < 8; ++i) Frame();
  }
  ~TBenchEngine() {
    vel::ClosePacks();
    vel::SystemConfig = savedConfig_;
    vel::SetClockSource(nullptr);
    vel::SetErrorLogFolder({});
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  void Frame() {
    clock_.Advance(17);
    engine_.RunFrame();
  }
  vel::TARGB8888CellDraw& DrawList() { return *engine_.GameScript().Graphic().DrawTarget(); }

private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  vel::TTestClock clock_{1000};
  vel::TSystemData savedConfig_;
  vel::THeadlessDisplay device_;
  vel::TKSGX7 ksgx_{device_};
  vel::TDirectXPack pack_{ksgx_};
  TBenchWindow window_;
  vel::TVelSystem engine_{window_};
};

void BM_EngineFrameUnchanged(benchmark::State& state) {
  TBenchEngine engine;
  for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_EngineFrameUnchanged)->Unit(benchmark::kMicrosecond);

void BM_EngineFrameMovingSprite(benchmark::State& state) {
  TBenchEngine engine;
  vel::TARGB8888 sprite;
  sprite.SetSize(kSprite, kSprite);
  sprite.FillRect(0, 0, kSprite, kSprite, 0x80FF8040);
  int32_t x = 0;
  for (auto _ : state) {
    x = (x + 4) % (kWidth - kSprite);
    engine.DrawList().AddDraw(x, 300, 0, 0, kSprite, kSprite, 100, 0, &sprite, 0, 255, 0, 0xFFFFFF, 2);
    engine.Frame();
  }
}
BENCHMARK(BM_EngineFrameMovingSprite)->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<uint32_t> source(size_t{kWidth} * kHeight, 0xFF102030);
  std::vector<uint32_t> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size() * 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
