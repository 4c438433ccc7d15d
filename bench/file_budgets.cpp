// Files a game folder may hold at any size: a header query on a 2 GB sparse
// save slot beside the same query on a save of normal size, reading a 1 TB
// sparse config.txt beside a config.txt of normal size, and reading a pack
// entry of 3 GB (sparse) beside one of 64 KiB. Peak resident memory of the
// process is reported as a counter (MiB): run one case at a time
// (--benchmark_filter) to read it for that case.

#include "base/hash_file_pack.h"
#include "base/little_endian.h"
#include "base/settings_files.h"
#include "base/system_data.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"
#include "support/folder_guards.h"
#include "support/measures.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace vel;

constexpr int32_t kKey = 46203;
constexpr int64_t kSparseSlotBytes = int64_t{2} << 30;
constexpr int64_t kSparseConfigBytes = int64_t{1} << 40;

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
  state.counters["peak_rss_mib"] = vel::bench::PeakResidentMiB();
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
  state.counters["peak_rss_mib"] = vel::bench::PeakResidentMiB();
  state.counters["stderr_lines"] = lines;
}

void BM_ReadConfig(benchmark::State& state) { ReadSettings(state, "normal", 60, 0); }
BENCHMARK(BM_ReadConfig)->Unit(benchmark::kMicrosecond);

// The 1 TB file is refused: the defaults stay, with one line on standard error.
void BM_ReadConfigOf1TBSparseFile(benchmark::State& state) { ReadSettings(state, "sparse", TSystemData().FPSLimit, 1); }
BENCHMARK(BM_ReadConfigOf1TBSparseFile)->Unit(benchmark::kMicrosecond);

constexpr int64_t kLargeEntryBytes = 3'000'000'000;
constexpr size_t kNormalEntryBytes = 64 * 1024;

// Moves the one entry of the stored (not compressed, not scrambled) pack
// `pack` to offset 0 and declares it `size` bytes long: the pack becomes that
// many bytes that take no disk blocks, then its directory and trailer.
void GrowOnlyEntry(const fs::path& pack, int64_t size) {
  std::ifstream in(pack, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto* data = reinterpret_cast<uint8_t*>(bytes.data());
  const size_t trailer = bytes.size() - kPackTrailerSize;
  const auto directory = static_cast<size_t>(LoadLE<uint64_t>(data + trailer + kPackSignatureSize + 4));
  const size_t record = directory + 2 + LoadLE<uint16_t>(data + directory);
  StoreLE<uint64_t>(data + record, 0);
  StoreLE<uint32_t>(data + record + 8, static_cast<uint32_t>(size));
  StoreLE<uint64_t>(data + trailer + kPackSignatureSize + 4, static_cast<uint64_t>(size));
  std::ofstream out(pack, std::ios::binary | std::ios::trunc);
  out.seekp(size);
  out.write(bytes.data() + directory, static_cast<std::streamsize>(bytes.size() - directory));
  if (!out) std::abort();
}

// Two game data folders with a pack each: "normal" holds a 64 KiB entry,
// "large" the same entry grown to 3 GB.
struct TPackFixture {
  test::TTempDir dir;
  TPackFixture() {
    const TPackWriteOptions stored{.Compress = false, .Scramble = false};
    const std::string entry(kNormalEntryBytes, 'e');
    test::BuildPack(dir.Path() / "normal", 0, {{"entry.bin", entry}}, stored);
    GrowOnlyEntry(test::BuildPack(dir.Path() / "large", 0, {{"entry.bin", entry}}, stored), kLargeEntryBytes);
  }
};

TPackFixture& PackFixture() {
  static TPackFixture fixture;
  return fixture;
}

// Reads the entry; counts it as read when its bytes came whole, as refused
// when the pack's error said so.
void ReadPackEntry(benchmark::State& state, const char* folder, int64_t expectedBytes) {
  THashFilePack pack("data0", true, PackFixture().dir.Path() / folder);
  int64_t read = 0, refused = 0;
  for (auto _ : state) {
    try {
      const auto entry = pack.Open("entry.bin");
      if (entry && entry->Size() == expectedBytes) ++read;
    } catch (const EPackError&) {
      ++refused;
    }
  }
  state.counters["read"] = benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
  state.counters["refused"] = benchmark::Counter(static_cast<double>(refused), benchmark::Counter::kAvgIterations);
  state.counters["peak_rss_mib"] = vel::bench::PeakResidentMiB();
}

void BM_ReadPackEntry(benchmark::State& state) { ReadPackEntry(state, "normal", kNormalEntryBytes); }
BENCHMARK(BM_ReadPackEntry)->Unit(benchmark::kMicrosecond);

// Past the data budget: refused before anything is read.
void BM_ReadPackEntryOf3GB(benchmark::State& state) { ReadPackEntry(state, "large", kLargeEntryBytes); }
BENCHMARK(BM_ReadPackEntryOf3GB)->Unit(benchmark::kMicrosecond);

} // namespace
