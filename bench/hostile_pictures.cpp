// Loading tiny files that declare a 16384 x 16384 picture (RLE8 BMP, BMP
// headers alone, PNG, JPEG, and ".b" animations holding 3 and 255 such
// pictures), and flat progressive JPEGs that repeat a refinement scan
// thousands of times, beside libpng decoding an ordinary 1280 x 720 picture. Each
// reports the growth of the process's peak resident memory during the run and
// the most pixel bytes reserved at once, next to the pixel budget: refused
// pictures must cost far less than the ordinary one.
#include "imaging/hostile_pictures.h"

#include "base/stream.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/caches.h"
#include "imaging/image/pixel_budget.h"
#include "platform/dialogs.h"
#include "support/measures.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <png.h>

#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr double kMiB = 1024.0 * 1024.0;

// Large blocks are mapped and unmapped on their own, so memory freed by an
// earlier run is not resident and reused unseen by the next.
const bool kLargeBlocksMapped = [] {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  return true;
}();

// Peak resident memory of the work between Begin and the counters, measured
// from the memory resident at Begin (the peak is reset there).
class TPeakMeter {
public:
  void Begin() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = vel::bench::StatusKiB("VmRSS");
    vel::ResetBudgetPeak(vel::TBudgetKind::Pixels);
    held_ = vel::BudgetInUse(vel::TBudgetKind::Pixels);
  }
  void Report(benchmark::State& state, size_t fileBytes) const {
    state.counters["file_bytes"] = double(fileBytes);
    state.counters["peak_rss_growth_MiB"] = double(vel::bench::StatusKiB("VmHWM") - start_) / 1024.0;
    state.counters["pixels_reserved_MiB"] = double(vel::BudgetPeak(vel::TBudgetKind::Pixels) - held_) / kMiB;
    state.counters["budget_MiB"] = double(vel::kPixelBudgetBytes) / kMiB;
  }

private:
  int64_t start_ = 0;
  int64_t held_ = 0;
};

void Load(const Bytes& file, const char* name) {
  vel::TScriptedDialogs dialogs; // the JPEG's refusal message is answered, not shown
  vel::TMemoryStream stream(file);
  vel::TARGB8888 image;
  try {
    image.LoadFromStream(&stream, name);
  } catch (const std::exception&) {
  }
  benchmark::DoNotOptimize(image.Empty());
}

// The memory of one load is measured before the timed ones.
void LoadPicture(benchmark::State& state, const Bytes& file, const char* name) {
  TPeakMeter meter;
  meter.Begin();
  Load(file, name);
  meter.Report(state, file.size());
  for (auto _ : state) Load(file, name);
}

void BM_HostileRle8Bmp(benchmark::State& state) { LoadPicture(state, vel::test::HostileRle8Bmp(), "a.bmp"); }
BENCHMARK(BM_HostileRle8Bmp)->Unit(benchmark::kMicrosecond);

void BM_HostileHeaderOnlyBmp(benchmark::State& state) {
  LoadPicture(state, vel::test::HostileHeaderOnlyBmp(), "a.bmp");
}
BENCHMARK(BM_HostileHeaderOnlyBmp)->Unit(benchmark::kMicrosecond);

void BM_HostilePng(benchmark::State& state) { LoadPicture(state, vel::test::HostilePng(), "a.png"); }
BENCHMARK(BM_HostilePng)->Unit(benchmark::kMicrosecond);

void BM_HostileJpeg(benchmark::State& state) { LoadPicture(state, vel::test::HostileJpeg(), "a.jpg"); }
BENCHMARK(BM_HostileJpeg)->Unit(benchmark::kMicrosecond);

// A flat grey progressive JPEG of range(0) x range(0) repeating its last
// scan until it has range(1) scans: the scan limit stops it early.
void BM_RepeatedScanJpeg(benchmark::State& state) {
  LoadPicture(state, vel::test::RepeatedScanJpeg(uint32_t(state.range(0)), int(state.range(1))), "a.jpg");
}
BENCHMARK(BM_RepeatedScanJpeg)
    ->Args({2048, 2000})
    ->Args({2048, 20000})
    ->Args({8192, 2000})
    ->Unit(benchmark::kMillisecond);

// The ".b" file as the engine loads it: through the picture cache.
void BM_HostileAnimation(benchmark::State& state) {
  const Bytes file = vel::test::HostileAnimation(int(state.range(0)));
  vel::CreateABMPManagers();
  auto load = [&] {
    vel::TMemoryStream stream(file);
    vel::TAnimationBmp anim(nullptr, 0);
    anim.LoadFromStream(&stream, "hostile.b");
    benchmark::DoNotOptimize(anim.Images().items.size());
  };
  TPeakMeter meter;
  meter.Begin();
  load();
  meter.Report(state, file.size());
  for (auto _ : state) load();
  vel::FreeARGB8888Manager();
  vel::FreeWaveDataManager();
}
BENCHMARK(BM_HostileAnimation)->Arg(3)->Arg(255)->Unit(benchmark::kMicrosecond);

// The peer: libpng alone decoding an ordinary 1280 x 720 RGBA picture.
const Bytes& OrdinaryPng() {
  static const Bytes file = [] {
    std::vector<uint32_t> pixels(1280 * 720);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 1280;
    image.height = 720;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
  }();
  return file;
}

void BM_LibpngOrdinaryPicture(benchmark::State& state) {
  const Bytes& file = OrdinaryPng();
  auto decode = [&] {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  };
  TPeakMeter meter;
  meter.Begin();
  decode();
  meter.Report(state, file.size());
  for (auto _ : state) decode();
}
BENCHMARK(BM_LibpngOrdinaryPicture)->Unit(benchmark::kMicrosecond);

} // namespace
