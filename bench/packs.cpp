// Pack lookups and entry reads over a pack of 10,000 entries, beside a plain
// read of the same bytes from one file.

#include "base/hash_file_pack.h"
#include "base/pack_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vel;

constexpr int kEntries = 10000;

// Ten thousand text-like entries of 1..16 KiB, packed three ways.
struct TFixture {
  fs::path dir;
  std::vector<std::string> names;
  std::vector<std::pair<int64_t, size_t>> spans; // of each entry in "plain.bin"
  int64_t totalBytes = 0;

  TFixture() {
    std::string pattern = (fs::temp_directory_path() / "vel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    static const char* const words[] = {"the ", "engine ", "reads ", "scripts ", "\\mes ", "@@label ", "images ",
                                        "\r\n", "sound ", "voice ", "click ", "wait ", "0123 ", "ABCD "};
    TPackWriter packed(dir / "data0.pack", {true, true});
    TPackWriter stored(dir / "data1.pack", {false, false});
    TFileStream plain(dir / "plain.bin", TFileMode::Create);
    uint32_t seed = 12345;
    for (int i = 0; i < kEntries; ++i) {
      seed = seed * 1664525 + 1013904223;
      const size_t size = 1024 + (seed >> 8) % (15 * 1024);
      std::string text;
      while (text.size() < size) {
        seed = seed * 1664525 + 1013904223;
        text += words[(seed >> 16) % std::size(words)];
      }
      text.resize(size);
      names.push_back("Scenario\\Chapter" + std::to_string(i % 40) + "\\Scene" + std::to_string(i) + ".txt");
      const std::vector<uint8_t> bytes(text.begin(), text.end());
      packed.Add(names.back(), bytes);
      stored.Add(names.back(), bytes);
      spans.emplace_back(plain.Position(), bytes.size());
      plain.WriteBuffer(bytes.data(), bytes.size());
      totalBytes += static_cast<int64_t>(bytes.size());
    }
    packed.Finish();
    stored.Finish();
  }
  ~TFixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

void BM_OpenPack(benchmark::State& state) {
  const std::string name = (Fixture().dir / "data0").string();
  for (auto _ : state) {
    THashFilePack pack(name, true);
    benchmark::DoNotOptimize(pack.Table());
  }
}
BENCHMARK(BM_OpenPack)->Unit(benchmark::kMillisecond);

// Every name looked up once; time per lookup, through the index (arg 1) or the
// linear directory search (arg 0).
void BM_LookupEveryName(benchmark::State& state) {
  const std::string name = (Fixture().dir / "data0").string();
  THashFilePack pack(name, true);
  if (state.range(0) == 0) fs::rename(Fixture().dir / "data0.hash", Fixture().dir / "set-aside.hash");
  THashFilePack linear(name, true);
  if (state.range(0) == 0) fs::rename(Fixture().dir / "set-aside.hash", Fixture().dir / "data0.hash");
  THashFilePack& used = state.range(0) != 0 ? pack : linear;
  for (auto _ : state)
    for (const std::string& entry : Fixture().names) benchmark::DoNotOptimize(used.Contains(entry));
  state.SetItemsProcessed(state.iterations() * kEntries);
  state.counters["per_lookup"] =
      benchmark::Counter(kEntries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookupEveryName)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Every entry read whole: compressed and scrambled with checksums verified
// (pack 0), or stored as is (pack 1).
void BM_ReadAllEntries(benchmark::State& state) {
  THashFilePack pack((Fixture().dir / ("data" + std::to_string(state.range(0)))).string(), true);
  pack.Pack()->VerifyChecksum = true;
  for (auto _ : state)
    for (const std::string& entry : Fixture().names) benchmark::DoNotOptimize(pack.Open(entry));
  state.SetBytesProcessed(state.iterations() * Fixture().totalBytes);
}
BENCHMARK(BM_ReadAllEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same bytes read into memory streams straight from one plain file.
void BM_PlainRead(benchmark::State& state) {
  TFileStream file(Fixture().dir / "plain.bin", TFileMode::OpenRead);
  for (auto _ : state) {
    for (const auto& [offset, size] : Fixture().spans) {
      auto stream = std::make_unique<TMemoryStream>(std::vector<uint8_t>(size));
      file.SetPosition(offset);
      file.ReadBuffer(stream->Memory(), size);
      benchmark::DoNotOptimize(stream);
    }
  }
  state.SetBytesProcessed(state.iterations() * Fixture().totalBytes);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

} // namespace
