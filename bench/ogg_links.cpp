// Opening chained Ogg Vorbis files of 64 (the most the engine takes), 200 and
// 1,000 links through the engine's decoder library, beside plain
// libvorbisfile's ov_open_callbacks on the same bytes: the time of an open and
// close, and the heap an open file holds. The engine refuses a chain of more
// links than music has, so its cost stays bounded where libvorbisfile's grows
// with every link.
#include "devices/vorbis_file_dll.h"
#include "support/ogg_fixture.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <stdexcept>
#include <string>

namespace {

const std::string& Chain(size_t links) {
  static std::map<size_t, std::string> chains;
  std::string& chain = chains[links];
  if (chain.empty()) chain = vel::test::RepeatLink(vel::test::MakeOgg({22050, 1, 2205, {}, {}}), links);
  return chain;
}

using TOpen = int (*)(void*, OggVorbis_File*, const char*, long, ov_callbacks);
using TClear = int (*)(OggVorbis_File*);

void OpenChain(benchmark::State& state, TOpen open, TClear clear) {
  const std::string& chain = Chain(static_cast<size_t>(state.range(0)));
  double heap = 0;
  int opened = 0;
  for (auto _ : state) {
    vel::test::TOggMemorySource source{chain};
    OggVorbis_File vf{};
    const size_t before = mallinfo2().uordblks;
    opened = open(&source, &vf, nullptr, 0, vel::test::OggMemoryCallbacks()) == 0;
    heap = static_cast<double>(mallinfo2().uordblks - before);
    if (opened) clear(&vf);
  }
  state.counters["opened"] = opened;
  state.counters["heap_MB"] = heap / 1e6;
}

void BM_OpenChainEngine(benchmark::State& state) {
  if (!vel::LoadVorbisFileDLL("DLL\\wuvorbis.dll")) throw std::runtime_error("no wuvorbis");
  const vel::TVorbisFileDLL& dll = *vel::VorbisFileDLL();
  OpenChain(state, dll.open_callbacks, dll.clear);
}
void BM_OpenChainPlain(benchmark::State& state) { OpenChain(state, ov_open_callbacks, ov_clear); }

BENCHMARK(BM_OpenChainEngine)->Arg(64)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenChainPlain)->Arg(64)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
