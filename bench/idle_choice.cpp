// The share of one core the sample game takes while it waits for a click on
// its first line (the character breathes and blinks, the music plays), in a
// window and full screen, and on a still scene (one picture, no motion, no
// sound) waiting for a click. The program (build/vel, beside this one) runs on
// a copy of build/demo with SDL's silent audio driver, patched by a second
// pack so that no form waits for a player: the start-up menu is switched off
// and the heroine keeps her name without the name dialog; for the still scene
// the name script shows the picture and waits there. Beside it, the peer:
// ONScripter (Debian's onscripter) showing one line of text and waiting for
// its click, run first, so that each case of the engine also reports its
// share over the peer's as "vs_peer". Once a program has settled, each
// iteration watches it for one second of wall time. The counters give the
// share of a core, in percent, of its main thread, the draw-list workers, the
// audio thread, the GL driver's threads (llvmpipe under Xvfb), the rest, and
// all of them. Needs an X display: run it under xvfb-run -s '-screen 0 1920x1080x24'.

#include "platform/sjis.h"
#include "support/demo_game.h"
#include "support/pack_builder.h"
#include "support/peer_game.h"
#include "support/runs.h"

#include <benchmark/benchmark.h>


#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Long enough for the scene to be set up and its first line written out.
constexpr auto kSettle = std::chrono::seconds(12);
constexpr auto kPeerSettle = std::chrono::seconds(4);
constexpr auto kWindow = std::chrono::seconds(1);

const char* const kKinds[] = {"main", "draw", "audio", "gl", "other"};

// What the name script does once the name is kept: nothing, or show the
// sample's dawn backdrop, still, and wait for a click there.
constexpr const char* kNameScript = "@@name\n\\gvar,str,heroine\n\\cal,heroine=\"ミナ\"\n\\ret\n";
constexpr const char* kStillScript = "@@name\n\\gvar,str,heroine\n\\cal,heroine=\"ミナ\"\n"
                                     "\\var,img,still\n\\scp,still\n\\l,\"bg\\dawn.png\"\n"
                                     "\\p,-32,-32,0,0\n\\e\n\\clk\n\\ret\n";

std::string SjisOf(const std::string& utf8) {
  const auto converted = vel::Utf8ToSjis(utf8);
  if (!converted) std::abort();
  return *converted;
}

std::string TemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "vel-idle-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// A copy of build/demo in a temporary folder, full screen when asked.
struct TDemoCopy {
  fs::path dir;
  TDemoCopy(bool fullScreen, const char* nameScript) {
    dir = TemporaryFolder();
    vel::bench::CopyDemoAsBuilt(dir);
    const fs::path config = dir / "GameData" / "System" / "config.txt";
    std::string settings;
    {
      std::ifstream in(config);
      for (std::string line; std::getline(in, line);)
        settings += (line.rfind("FullScreen=", 0) == 0 ? std::string("FullScreen=") + (fullScreen ? "1" : "0") : line) +
                    "\n";
    }
    std::ofstream(config, std::ios::trunc) << settings;
    PatchForms(nameScript);
  }
  // The game's settings with the start-up menu off, and a name script that
  // keeps the default name (and may set a still scene), in data1.pack over
  // the game's own.
  void PatchForms(const char* nameScript) const {
    vel::test::BuildPack(dir / "GameData", 1,
                         {{"System\\etc\\Game.dat", vel::bench::DemoGameDatWithoutStartupMenu()},
                          {"name.s", SjisOf(nameScript)}});
  }
  ~TDemoCopy() { fs::remove_all(dir); }
};

std::string ReadFirstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

const char* KindOf(pid_t pid, const std::string& tid, const std::string& comm) {
  if (tid == std::to_string(pid)) return "main";
  if (comm.rfind("vel-draw", 0) == 0) return "draw";
  if (comm.rfind("SDLAudio", 0) == 0) return "audio";
  if (comm.rfind("llvmpipe", 0) == 0) return "gl";
  return "other";
}

// Nanoseconds each thread has run so far, by thread id.
std::map<std::string, std::pair<const char*, uint64_t>> ThreadTimes(pid_t pid) {
  std::map<std::string, std::pair<const char*, uint64_t>> times;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
    const std::string tid = task.path().filename().string();
    const std::string schedstat = ReadFirstLine(task.path() / "schedstat");
    if (schedstat.empty()) continue;
    times[tid] = {KindOf(pid, tid, ReadFirstLine(task.path() / "comm")), std::stoull(schedstat)};
  }
  return times;
}

// The peer's share of a core, once its case has run; 0 before.
double peerTotal = 0;

// Watches the program once it has settled, one iteration a second, and sets
// the counters; the share of a core of all its threads.
double WatchProgram(benchmark::State& state, pid_t pid, std::chrono::seconds settle) {
  std::this_thread::sleep_for(settle);
  std::map<std::string, double> busyNs;
  double wallNs = 0;
  for (auto _ : state) {
    const auto before = ThreadTimes(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWindow);
    const auto after = ThreadTimes(pid);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(wall.count());
    wallNs += wall.count() * 1e9;
    for (const auto& [tid, now] : after) {
      const auto then = before.find(tid);
      busyNs[now.first] += double(now.second - (then == before.end() ? 0 : then->second.second));
    }
  }
  double total = 0;
  for (const char* kind : kKinds) {
    state.counters[std::string(kind) + "%"] = busyNs[kind] * 100 / wallNs;
    total += busyNs[kind];
  }
  state.counters["total%"] = total * 100 / wallNs;
  return total * 100 / wallNs;
}

void BM_PeerAtALine(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  if (!vel::bench::PeerInstalled()) {
    state.SkipWithError("no peer: install the Debian packages onscripter and fonts-ipafont-gothic");
    return;
  }
  vel::bench::TPeerGame game;
  // SDL 1.2 now and then fails to open the display on a busy X server, and
  // the peer ends at once: it is started again.
  pid_t pid = -1;
  for (int tries = 0; tries < 5 && pid < 0; ++tries) {
    pid = vel::bench::StartPeer(game);
    if (pid < 0) break;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (vel::bench::ProcessEnded(pid)) {
      vel::bench::EndProgram(pid);
      pid = -1;
    }
  }
  if (pid < 0) {
    state.SkipWithError("cannot start onscripter");
    return;
  }
  const double total = WatchProgram(state, pid, kPeerSettle);
  vel::bench::EndProgram(pid);
  peerTotal = total;
}

// Argument 0: windowed, full screen or the still scene (windowed).
void BM_IdleAtTheFirstLine(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  const bool still = state.range(0) == 2;
  TDemoCopy demo(state.range(0) == 1, still ? kStillScript : kNameScript);
  const pid_t pid = vel::bench::StartWindowedVel(demo.dir);
  if (pid < 0) {
    state.SkipWithError("cannot start vel");
    return;
  }
  const double total = WatchProgram(state, pid, kSettle);
  if (!vel::bench::EndProgram(pid)) {
    state.SkipWithError("vel did not end cleanly");
    return;
  }
  if (peerTotal > 0) state.counters["vs_peer"] = total / peerTotal;
}

} // namespace

BENCHMARK(BM_PeerAtALine)->Iterations(vel::bench::Runs(5))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleAtTheFirstLine)
    ->ArgName("window_full_still")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(vel::bench::Runs(5))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
