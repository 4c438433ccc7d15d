// The share of one core the sample game takes while it waits for a click on
// its first line (the character breathes and blinks, the music plays), in a
// window and full screen. The program (build/vel, beside this one) runs on a
// copy of build/demo with SDL's silent audio driver, patched by a second pack
// so that no form waits for a player: the start-up menu is switched off and
// the heroine keeps her name without the name dialog. Once it has settled, each
// iteration watches it for one second of wall time. The counters give the
// share of a core, in percent, of its main thread, the draw-list workers, the
// audio thread, the GL driver's threads (llvmpipe under Xvfb), the rest, and
// all of them. Needs an X display: run it under xvfb-run -s '-screen 0 1920x1080x24'.

#include "platform/sjis.h"
#include "support/demo_game.h"
#include "support/pack_builder.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
constexpr auto kWindow = std::chrono::seconds(1);

const char* const kKinds[] = {"main", "draw", "audio", "gl", "other"};

// A copy of build/demo in a temporary folder, full screen when asked.
struct TDemoCopy {
  fs::path dir;
  explicit TDemoCopy(bool fullScreen) {
    std::string pattern = (fs::temp_directory_path() / "vel-idle-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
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
    PatchForms();
  }
  // The game's settings with the start-up menu off, and a name script that
  // keeps the default name, in data1.pack over the game's own.
  void PatchForms() const {
    const auto sjis = [](const std::string& utf8) {
      const auto converted = vel::Utf8ToSjis(utf8);
      if (!converted) std::abort();
      return *converted;
    };
    vel::test::BuildPack(dir / "GameData", 1,
                         {{"System\\etc\\Game.dat", vel::bench::DemoGameDatWithoutStartupMenu()},
                          {"name.s", sjis("@@name\n\\gvar,str,heroine\n\\cal,heroine=\"ミナ\"\n\\ret\n")}});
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

void BM_IdleAtTheFirstLine(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  TDemoCopy demo(state.range(0) != 0);
  const pid_t pid = vel::bench::StartWindowedVel(demo.dir);
  if (pid < 0) {
    state.SkipWithError("cannot start vel");
    return;
  }
  std::this_thread::sleep_for(kSettle);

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
  // The program ends on SIGTERM as by its exit button; one stuck (a failure's
  // message box waiting for a click) is killed.
  kill(pid, SIGTERM);
  int status = 0;
  bool ended = false;
  for (int tries = 0; tries < 100 && !ended; ++tries) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    state.SkipWithError("vel did not end cleanly");
    return;
  }

  double total = 0;
  for (const char* kind : kKinds) {
    state.counters[std::string(kind) + "%"] = busyNs[kind] * 100 / wallNs;
    total += busyNs[kind];
  }
  state.counters["total%"] = total * 100 / wallNs;
}

} // namespace

BENCHMARK(BM_IdleAtTheFirstLine)->ArgName("fullscreen")->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(
    benchmark::kMillisecond);
