// The engine's safe file replacement in a folder of 100,000 other files beside
// the same replacement in an empty folder: a save's cost must not grow with
// what else the folder holds.

#include "platform/file_replace.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace vel;

constexpr int kCrowd = 100000;

struct TFolders {
  test::TTempDir empty;
  test::TTempDir crowded;
  TFolders() {
    for (int i = 0; i < kCrowd; ++i) {
      const std::string name = (crowded.Path() / ("shot" + std::to_string(i) + ".png")).string();
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) std::abort();
      ::close(fd);
    }
  }
};

TFolders& Folders() {
  static TFolders folders;
  return folders;
}

void Replace(benchmark::State& state, const fs::path& folder) {
  const std::string bytes(16 * 1024, 's');
  for (auto _ : state) {
    if (!ReplaceFile("slot01.svd", bytes.data(), bytes.size(), fs::perms(0644), folder)) std::abort();
  }
}

void BM_ReplaceInAnEmptyFolder(benchmark::State& state) { Replace(state, Folders().empty.Path()); }
BENCHMARK(BM_ReplaceInAnEmptyFolder)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_ReplaceBeside100000Files(benchmark::State& state) { Replace(state, Folders().crowded.Path()); }
BENCHMARK(BM_ReplaceBeside100000Files)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
