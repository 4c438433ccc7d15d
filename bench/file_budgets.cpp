// Files a game folder may hold at any size: a header query on a 2 GB sparse
// save slot beside the same query on a save of normal size, and reading a
// 1 TB sparse config.txt beside a config.txt of normal size. Peak resident
// memory of the process is reported as a counter (MiB).

#include "base/settings_files.h"
#include "base/system_data.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace vel;

constexpr int32_t kKey = 46203;
constexpr int64_t kSparseSlotBytes = int64_t{2} << 30;
constexpr int64_t kSparseConfigBytes = int64_t{1} << 40;

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Grows (sparsely) or cuts the file to `size` bytes.
void Truncate(const fs::path& file, int64_t size) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, size) != 0) std::abort();
  ::close(fd);
}

// A game folder with a save of normal size, the same save with a 2 GB sparse
// tail, and settings files of normal size and of 1 TB (sparse).
struct TFixture {
  test::TTempDir dir;
  TFixture() {
    test::TInFolder inside(dir.Path());
    if (!SaveDirectoryReady("SaveData")) std::abort();
    TVelSaveData save(kKey);
    save.SetHeader("chapter 1", "text 2", "text 3", "text 4", "preview");
    save.SetThumbnail(TThumbnailBitmap(128, 96));
    std::string state(64 * 1024, 's');
    TMemoryStream data(state.data(), state.size());
    save.SetData(data);
    if (!save.SaveToFile(SaveFilePath("normal.svd"), true, false)) std::abort();
    fs::copy_file(dir.Path() / "SaveData" / "normal.svd", dir.Path() / "SaveData" / "sparse.svd");
    Truncate(dir.Path() / "SaveData" / "sparse.svd", kSparseSlotBytes);

    dir.Write("normal/config.txt", "FullScreen=0\r\nFPSLimit=60\r\nBGMVolume=200\r\n");
    dir.Write("sparse/config.txt", "FPSLimit=60\r\n");
    Truncate(dir.Path() / "sparse" / "config.txt", kSparseConfigBytes);
  }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void HeaderQuery(benchmark::State& state, const char* slot) {
  test::TInFolder inside(Fixture().dir.Path());
  for (auto _ : state) {
    TVelSaveData save(kKey);
    if (!save.LoadFromFile(SaveFilePath(slot), false, false) || save.Text(1) != "chapter 1") {
      state.SkipWithError("the header query did not answer");
      break;
    }
  }
  state.counters["peak_rss_mib"] = PeakResidentMiB();
}

void BM_SaveHeaderQuery(benchmark::State& state) { HeaderQuery(state, "normal.svd"); }
BENCHMARK(BM_SaveHeaderQuery)->Unit(benchmark::kMicrosecond);

void BM_SaveHeaderQueryOn2GBSparseSlot(benchmark::State& state) { HeaderQuery(state, "sparse.svd"); }
BENCHMARK(BM_SaveHeaderQueryOn2GBSparseSlot)->Unit(benchmark::kMicrosecond);

// Sends standard error to a file between Start and Stop; Stop answers the
// number of lines written meanwhile.
class TStderrToFile {
public:
  explicit TStderrToFile(fs::path file) : file_(std::move(file)) {}
  ~TStderrToFile() { Stop(); }

  void Start() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  int Stop() {
    if (saved_ < 0) return 0;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    int lines = 0;
    if (std::FILE* in = std::fopen(file_.c_str(), "rb")) {
      for (int c; (c = std::fgetc(in)) != EOF;) lines += c == '\n';
      std::fclose(in);
    }
    return lines;
  }

private:
  fs::path file_;
  int saved_ = -1;
};

void ReadSettings(benchmark::State& state, const char* folder, int32_t expectedFpsLimit, int expectedLines) {
  test::TInFolder inside(Fixture().dir.Path() / folder);
  TStderrToFile captured(Fixture().dir.Path() / "stderr.txt");
  int lines = 0;
  for (auto _ : state) {
    captured.Start();
    TSystemData config;
    LoadConfigFile(config, "config.txt");
    state.PauseTiming();
    lines = captured.Stop();
    state.ResumeTiming();
    if (config.FPSLimit != expectedFpsLimit || lines != expectedLines) {
      state.SkipWithError("the settings were not read as expected");
      break;
    }
  }
  state.counters["peak_rss_mib"] = PeakResidentMiB();
  state.counters["stderr_lines"] = lines;
}

void BM_ReadConfig(benchmark::State& state) { ReadSettings(state, "normal", 60, 0); }
BENCHMARK(BM_ReadConfig)->Unit(benchmark::kMicrosecond);

// The 1 TB file is refused: the defaults stay, with one line on standard error.
void BM_ReadConfigOf1TBSparseFile(benchmark::State& state) { ReadSettings(state, "sparse", TSystemData().FPSLimit, 1); }
BENCHMARK(BM_ReadConfigOf1TBSparseFile)->Unit(benchmark::kMicrosecond);

} // namespace
