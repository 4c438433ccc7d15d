// Start to first presented frame of the sample game, headless: the whole
// program (instance lock, packs, settings, libraries, display, sound, engine
// set-up and one frame), beside reading the game's packs whole, the least any
// start must do.

#include "shell/program.h"
#include "support/demo_game.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// A copy of build/demo (beside this program) in a temporary folder.
struct TDemoCopy {
  fs::path dir;
  TDemoCopy() {
    std::string pattern = (fs::temp_directory_path() / "vel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    vel::bench::CopyDemoAsBuilt(dir / "demo");
  }
  ~TDemoCopy() { fs::remove_all(dir); }
};

TDemoCopy& Demo() {
  static TDemoCopy demo;
  return demo;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  vel::TRunOptions options;
  options.gameFolder = Demo().dir / "demo";
  options.headless = true;
  options.frames = 1;
  for (auto _ : state) {
    if (vel::RunProgram(options) != 0) state.SkipWithError("the demo did not start");
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_ReadPacksWhole(benchmark::State& state) {
  const fs::path game = Demo().dir / "demo" / "GameData";
  for (auto _ : state) {
    size_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(game)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string data((std::istreambuf_iterator<char>(in)), {});
      bytes += data.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadPacksWhole)->Unit(benchmark::kMillisecond);

} // namespace
