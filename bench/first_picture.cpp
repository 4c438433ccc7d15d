// What a player sees of the sample game in a real window, beside the peer
// (Debian's ONScripter on a one-line game) in the same run. Needs an X
// display; a desktop's handling of windows comes with a window manager:
//   xvfb-run -a -s '-screen 0 1280x1024x24' sh -c 'openbox & sleep 1; build/bench_first_picture'
// build/vel (beside this program) runs on a copy of build/demo with SDL's
// silent audio driver, and the X server is watched from here.
// - The first picture: the time to the window being shown, to it first
//   showing a picture that is not all black, and to the first picture of
//   more than one colour (the opening movie's; the game's backdrop before it
//   is one colour), each read back from the window. Two ways in: launched
//   straight into the game (its start-up menu switched off by a second pack),
//   timed from the launch; and through the start-up menu, timed from the
//   press of Return on its start button (which has the focus), sent through
//   the XTEST extension once the menu is shown. "black" is the time the
//   window was shown black; "menu_shown" the time from the launch to the
//   start-up menu's window. The peer is timed from its launch.
// - A click at the first click wait until the window answers it, beside a
//   click at the peer's first line.
// - What a window left alone costs (the first click wait, the start-up menu,
//   the peer at its line): its pictures a second, those that change a pixel,
//   and the program's CPU.
// Headless, the program runs in this process on its virtual clock to its
// first frame and to the movie's first picture.

#include "shell/program.h"
#include "support/demo_game.h"
#include "support/measures.h"
#include "support/peer_game.h"
#include "support/runs.h"
#include "support/x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vel::bench::ClickAt;
using vel::bench::EndProgram;
using vel::bench::FindWindowOf;
using vel::bench::kGameHeight;
using vel::bench::kGameWidth;
using vel::bench::MsSince;
using vel::bench::PressReturn;
using vel::bench::ReadPixels;
using vel::bench::ReadShown;
using vel::bench::ReportSpread;
using vel::bench::TClock;
using vel::bench::TShown;
using vel::bench::XDisplay;

constexpr auto kGiveUp = std::chrono::seconds(20);

vel::bench::TDemoFolder& Demo() {
  static vel::bench::TDemoFolder demo(false);
  return demo;
}

struct TTimes {
  double mapped = 0;
  double picture = 0;
  double movie = 0;
};

// Watches the X server from `start` until process `pid` shows a window of the
// game's size and it shows a picture of more than one colour; nothing when
// the process ends first or no such picture comes.
std::optional<TTimes> Watch(Display* display, TClock::time_point start, pid_t pid) {
  TTimes times;
  Window window = 0;
  bool coloured = false;
  while (TClock::now() - start < kGiveUp) {
    if (!window && (window = FindWindowOf(display, pid, true))) times.mapped = MsSince(start);
    if (window) {
      const std::optional<TShown> shown = ReadShown(display, window);
      if (shown && *shown != TShown::Black && !coloured) {
        coloured = true;
        times.picture = MsSince(start);
      }
      if (shown == TShown::Picture) {
        times.movie = MsSince(start);
        return times;
      }
    } else if (vel::bench::ProcessEnded(pid)) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

// The peer started and watched to its first picture; SDL 1.2 now and then
// fails to open a busy X server and ends at once, and is started again.
// The peer's process (left running) and its times, or nothing.
std::optional<std::pair<pid_t, TTimes>> StartAndWatchPeer(Display* display, const vel::bench::TPeerGame& game) {
  for (int tries = 0; tries < 5; ++tries) {
    const auto start = TClock::now();
    const pid_t pid = vel::bench::StartPeer(game);
    if (pid < 0) return std::nullopt;
    if (const std::optional<TTimes> times = Watch(display, start, pid)) return std::make_pair(pid, *times);
    EndProgram(pid);
  }
  return std::nullopt;
}

void ReportTimes(benchmark::State& state, const std::vector<TTimes>& runs) {
  std::vector<double> mapped, picture, movie, black;
  for (const TTimes& times : runs) {
    mapped.push_back(times.mapped);
    picture.push_back(times.picture);
    movie.push_back(times.movie);
    black.push_back(times.picture - times.mapped);
  }
  ReportSpread(state, "window_ms", mapped);
  ReportSpread(state, "picture_ms", picture);
  ReportSpread(state, "movie_ms", movie);
  ReportSpread(state, "black_ms", black);
}

bool CanWatch(benchmark::State& state, bool withPeer) {
  if (!vel::bench::XTestReady(XDisplay())) {
    state.SkipWithError("no X display with the XTEST extension");
    return false;
  }
  if (withPeer && !vel::bench::PeerInstalled()) {
    state.SkipWithError("no peer: install the Debian packages onscripter and fonts-ipafont-gothic");
    return false;
  }
  return true;
}

// Launched straight into the game (argument 0), timed from the launch, or
// through the start-up menu (argument 1), timed from the press of its start button.
void BM_WindowToFirstPicture(benchmark::State& state) {
  const bool throughMenu = state.range(0) == 1;
  if (!CanWatch(state, false)) return;
  Display* display = XDisplay();
  std::optional<vel::bench::TDemoFolder> withMenu;
  if (throughMenu) withMenu.emplace(true);
  const fs::path game = throughMenu ? withMenu->dir : Demo().dir;
  std::vector<TTimes> runs;
  std::vector<double> menus;
  for (auto _ : state) {
    auto start = TClock::now();
    const pid_t pid = vel::bench::StartWindowedVel(game);
    if (pid < 0) {
      state.SkipWithError("cannot start vel");
      break;
    }
    if (throughMenu) {
      const Window menu = vel::bench::WaitForWindowOf(display, pid, false, kGiveUp);
      if (!menu) {
        EndProgram(pid);
        state.SkipWithError("no start-up menu came");
        break;
      }
      menus.push_back(MsSince(start));
      // The menu has drawn itself and its button holds the focus.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      start = PressReturn(display, menu);
    }
    const std::optional<TTimes> times = Watch(display, start, pid);
    EndProgram(pid);
    if (!times) {
      state.SkipWithError("no picture came");
      break;
    }
    state.SetIterationTime(times->picture / 1000);
    runs.push_back(*times);
  }
  ReportTimes(state, runs);
  ReportSpread(state, "menu_shown_ms", menus);
}
BENCHMARK(BM_WindowToFirstPicture)->ArgName("menu")->Arg(0)->Arg(1)->Iterations(vel::bench::Runs(9))->UseManualTime()->Unit(benchmark::kMillisecond);

// The peer, timed from its launch to its first line on screen.
void BM_PeerWindowToFirstPicture(benchmark::State& state) {
  if (!CanWatch(state, true)) return;
  vel::bench::TPeerGame game;
  std::vector<TTimes> runs;
  for (auto _ : state) {
    const auto started = StartAndWatchPeer(XDisplay(), game);
    if (!started) {
      state.SkipWithError("the peer showed no picture");
      break;
    }
    EndProgram(started->first);
    state.SetIterationTime(started->second.picture / 1000);
    runs.push_back(started->second);
  }
  ReportTimes(state, runs);
}
BENCHMARK(BM_PeerWindowToFirstPicture)->Iterations(vel::bench::Runs(9))->UseManualTime()->Unit(benchmark::kMillisecond);

// The pixels of `window` that change by themselves (an animation, a blinking
// marker) while it is watched for `watch`, beside the picture it shows at the end.
struct TRestingPicture {
  std::vector<uint32_t> pixels;
  std::vector<bool> moving;
};
TRestingPicture WatchAtRest(Display* display, Window window, std::chrono::milliseconds watch) {
  TRestingPicture rest{ReadPixels(display, window), {}};
  rest.moving.assign(rest.pixels.size(), false);
  const auto start = TClock::now();
  while (TClock::now() - start < watch && !rest.pixels.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<uint32_t> now = ReadPixels(display, window);
    if (now.size() != rest.pixels.size()) return {};
    for (size_t i = 0; i < now.size(); ++i) rest.moving[i] = rest.moving[i] || now[i] != rest.pixels[i];
    rest.pixels = now;
  }
  return rest;
}

// Watches `window` at rest, clicks its middle, holding the button for `hold`,
// and gives the milliseconds from the release until the window shows a pixel
// that differs from the resting picture where nothing moved by itself;
// nothing when no answer comes.
std::optional<double> ClickAndWatchResponse(Display* display, Window window, std::chrono::milliseconds hold) {
  const TRestingPicture rest = WatchAtRest(display, window, std::chrono::milliseconds(1500));
  if (rest.pixels.empty()) return std::nullopt;
  const auto clicked = ClickAt(display, window, kGameWidth / 2, kGameHeight / 2, hold);
  while (TClock::now() - clicked < std::chrono::seconds(2)) {
    const std::vector<uint32_t> now = ReadPixels(display, window);
    if (now.size() != rest.pixels.size()) return std::nullopt;
    for (size_t i = 0; i < now.size(); ++i)
      if (!rest.moving[i] && now[i] != rest.pixels[i]) return MsSince(clicked);
  }
  return std::nullopt;
}

// Runs `click` once an iteration, each giving its response in milliseconds
// or nothing (which ends the run with `failure`), and reports their spread.
void TimeResponses(benchmark::State& state, const char* failure, const std::function<std::optional<double>()>& click) {
  std::vector<double> responses;
  for (auto _ : state) {
    const std::optional<double> response = click();
    if (!response) {
      state.SkipWithError(failure);
      break;
    }
    state.SetIterationTime(*response / 1000);
    responses.push_back(*response);
  }
  ReportSpread(state, "response_ms", responses);
}

// A click at the sample game's first click wait until the window shows its
// answer: the first pixel that changes where nothing moved while the game
// waited. The game answers the release of the button; argument 0 releases it
// with the press, as a script clicks, 80 the time a player's finger holds it.
void BM_ClickToResponse(benchmark::State& state) {
  const std::chrono::milliseconds hold(state.range(0));
  if (!CanWatch(state, false)) return;
  Display* display = XDisplay();
  TimeResponses(state, "the click at the first line got no answer", [&]() -> std::optional<double> {
    const pid_t pid = vel::bench::StartWindowedVel(Demo().dir);
    if (pid < 0) return std::nullopt;
    std::optional<double> response;
    if (const Window game = vel::bench::PlayDemoToFirstClickWait(display, pid))
      response = ClickAndWatchResponse(display, game, hold);
    EndProgram(pid);
    return response;
  });
}
BENCHMARK(BM_ClickToResponse)->ArgName("hold_ms")->Arg(0)->Arg(80)->Iterations(vel::bench::Runs(9))->UseManualTime()->Unit(benchmark::kMillisecond);

// The peer: a click at its first line, once the line is written out, until
// its window answers (the second line starts), held as above.
void BM_PeerClickToResponse(benchmark::State& state) {
  const std::chrono::milliseconds hold(state.range(0));
  if (!CanWatch(state, true)) return;
  Display* display = XDisplay();
  vel::bench::TPeerGame game;
  TimeResponses(state, "the click at the peer's line got no answer", [&]() -> std::optional<double> {
    const auto started = StartAndWatchPeer(display, game);
    if (!started) return std::nullopt;
    const Window window = FindWindowOf(display, started->first, true);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::optional<double> response = ClickAndWatchResponse(display, window, hold);
    EndProgram(started->first);
    return response;
  });
}
BENCHMARK(BM_PeerClickToResponse)->ArgName("hold_ms")->Arg(0)->Arg(80)->Iterations(vel::bench::Runs(9))->UseManualTime()->Unit(benchmark::kMillisecond);

// The CPU time a process has used (user and system), in milliseconds.
double CpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t end = text.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  double ticks = 0;
  // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::stod(field);
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What a window at rest costs, watched for `watch`: the pictures a second its
// process puts into it (each one a damage report of the X server), those that
// change a pixel of it, and the process's CPU time as a share of a core.
struct TAtRest {
  double presents = 0;
  double changing = 0;
  double cpu = 0;
};
std::optional<TAtRest> WatchAtRestCost(Display* display, Window window, pid_t pid, std::chrono::milliseconds watch) {
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) return std::nullopt;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
  const auto read = [&] {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize(static_cast<size_t>(attributes.width) * attributes.height);
    for (int y = 0; y < attributes.height; ++y)
      for (int x = 0; x < attributes.width; ++x)
        pixels[static_cast<size_t>(y) * attributes.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
  };
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  XSync(display, False);
  std::vector<uint32_t> shown = read();
  int presents = 0, changing = 0;
  const double cpuStart = CpuMs(pid);
  const auto start = TClock::now();
  while (TClock::now() - start < watch) {
    bool damaged = false;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damageEvent + XDamageNotify) damaged = true;
    }
    if (damaged) {
      // Each report is taken back, so the next picture reports anew.
      XDamageSubtract(display, damage, None, None);
      ++presents;
      std::vector<uint32_t> now = read();
      if (now != shown) ++changing;
      shown = std::move(now);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double seconds = MsSince(start) / 1000;
  const double cpu = (CpuMs(pid) - cpuStart) / 10 / seconds;
  XDamageDestroy(display, damage);
  return TAtRest{presents / seconds, changing / seconds, cpu};
}

// What a window left alone costs: the sample game at its first click wait
// (argument 0: the window's marker blinks, the character breathes), its
// start-up menu left open (argument 1: its banner's moon and star move), or
// the peer at its line (argument 2). Presents a second, those that change
// the picture, and the CPU of the program as a percentage of a core, over
// five seconds each time.
void BM_AtRest(benchmark::State& state) {
  const int watchedCase = static_cast<int>(state.range(0));
  if (!CanWatch(state, watchedCase == 2)) return;
  Display* display = XDisplay();
  std::optional<vel::bench::TDemoFolder> withMenu;
  if (watchedCase == 1) withMenu.emplace(true);
  std::optional<vel::bench::TPeerGame> peer;
  if (watchedCase == 2) peer.emplace();
  std::vector<TAtRest> runs;
  for (auto _ : state) {
    pid_t pid = -1;
    Window watched = 0;
    if (watchedCase == 2) {
      if (const auto started = StartAndWatchPeer(display, *peer)) {
        pid = started->first;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        watched = FindWindowOf(display, pid, true);
      }
    } else {
      pid = vel::bench::StartWindowedVel(watchedCase == 1 ? withMenu->dir : Demo().dir);
      if (pid >= 0 && watchedCase == 1) {
        watched = vel::bench::WaitForWindowOf(display, pid, false, kGiveUp);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      } else if (pid >= 0) {
        watched = vel::bench::PlayDemoToFirstClickWait(display, pid);
        if (watched) std::this_thread::sleep_for(std::chrono::seconds(1));
      }
    }
    std::optional<TAtRest> cost;
    if (watched) cost = WatchAtRestCost(display, watched, pid, std::chrono::seconds(5));
    if (pid >= 0) EndProgram(pid);
    if (!cost) {
      state.SkipWithError("the window to watch never came");
      break;
    }
    state.SetIterationTime(1);
    runs.push_back(*cost);
  }
  const auto spread = [&](const char* name, double TAtRest::*field) {
    std::vector<double> values;
    for (const TAtRest& run : runs) values.push_back(run.*field);
    ReportSpread(state, name, values);
  };
  spread("presents_per_s", &TAtRest::presents);
  spread("changing_per_s", &TAtRest::changing);
  spread("cpu_percent", &TAtRest::cpu);
}
BENCHMARK(BM_AtRest)
    ->ArgName("clickwait_menu_peer")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(vel::bench::Runs(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Headless: the whole program to its first frame, and to the frame that shows
// the movie's first picture (the first frame that differs from the first).
int MovieFrames() {
  static const int frames = [] {
    const fs::path hashes = Demo().dir / "hashes.txt";
    vel::TRunOptions options;
    options.gameFolder = Demo().dir;
    options.headless = true;
    options.frames = 30;
    options.frameHashes = hashes;
    if (vel::RunProgram(options) != 0) return 0;
    std::ifstream in(hashes);
    std::string first, line;
    for (int frame = 0; std::getline(in, line); ++frame) {
      const std::string hash = line.substr(line.find(' ') + 1);
      if (frame == 0) first = hash;
      if (hash != first) return frame + 1;
    }
    return 0;
  }();
  return frames;
}

void BM_HeadlessStartToFrame(benchmark::State& state, bool toMovie) {
  vel::TRunOptions options;
  options.gameFolder = Demo().dir;
  options.headless = true;
  options.frames = toMovie ? MovieFrames() : 1;
  if (options.frames == 0) {
    state.SkipWithError("the movie never showed");
    return;
  }
  for (auto _ : state) {
    if (vel::RunProgram(options) != 0) state.SkipWithError("the demo did not start");
  }
  state.counters["frames"] = static_cast<double>(options.frames);
}
BENCHMARK_CAPTURE(BM_HeadlessStartToFrame, first, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeadlessStartToFrame, movie, true)->Unit(benchmark::kMillisecond);

} // namespace
