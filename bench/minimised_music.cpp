// Whether the music goes on from where it stopped when the sample game's
// window comes back after being minimised (the sample stops while minimised).
// build/vel (beside this program) runs on a copy of build/demo in a real
// window with SDL's disk audio driver, which writes what it plays to a file.
// At the first click wait the window manager minimises the window, as the
// title bar's button does, and after 6.6 s brings it back as a taskbar does.
// The music is eight half-second notes with soft edges, so each note sounds
// for the same time between two quiet edges; the note the pause cut sounds
// for that time too, before and after the silence, when nothing was repeated
// or skipped. "repeated_ms" is how much longer it sounded (negative: shorter),
// "silent_ms" the silence beside "minimised_ms", the time the window was away.
// Needs an X display with a window manager:
//   xvfb-run -a -s '-screen 0 1280x1024x24' sh -c 'openbox & sleep 1; build/bench_minimised_music'

#include "support/demo_game.h"
#include "support/measures.h"
#include "support/runs.h"
#include "support/x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vel::bench::TClock;

constexpr uint32_t kRate = 44100;
// A millisecond whose loudest left sample stays under this is quiet.
constexpr int kQuietLevel = 1000;
constexpr auto kMinimised = std::chrono::milliseconds(6600);

// What the disk driver wrote: 16-bit stereo frames at kRate, read back as
// one loudness (the loudest left sample) a millisecond.
std::vector<int> LoudnessPerMs(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t frames = bytes.size() / 4;
  std::vector<int> loudness;
  for (size_t ms = 0; (ms + 1) * kRate / 1000 <= frames; ++ms) {
    int loudest = 0;
    for (size_t f = ms * kRate / 1000; f < (ms + 1) * kRate / 1000; ++f) {
      const auto left = static_cast<int16_t>(static_cast<uint8_t>(bytes[4 * f]) | static_cast<uint8_t>(bytes[4 * f + 1]) << 8);
      loudest = std::max(loudest, std::abs(static_cast<int>(left)));
    }
    loudness.push_back(loudest);
  }
  return loudness;
}

struct TPause {
  double repeated = 0;
  double silent = 0;
};

// Finds the pause in what was played: the longest quiet stretch with a note
// edge before it. The note it cut sounded for the parts on either side; a
// whole note sounds for the median of the stretches between edges.
std::optional<TPause> FindPause(const std::vector<int>& loudness) {
  struct TRun {
    size_t from, to;
    bool quiet;
  };
  std::vector<TRun> runs;
  for (size_t ms = 0; ms < loudness.size(); ++ms) {
    const bool quiet = loudness[ms] < kQuietLevel;
    if (runs.empty() || runs.back().quiet != quiet) runs.push_back({ms, ms + 1, quiet});
    else runs.back().to = ms + 1;
  }
  std::vector<double> notes;
  std::optional<size_t> pause;
  for (size_t i = 2; i + 1 < runs.size(); ++i) {
    const size_t length = runs[i].to - runs[i].from;
    if (!runs[i].quiet && runs[i - 1].quiet && runs[i + 1].quiet && length >= 400 && length <= 600)
      notes.push_back(static_cast<double>(length));
    if (runs[i].quiet && !runs[i - 1].quiet && runs[i - 2].quiet &&
        (!pause || length > runs[*pause].to - runs[*pause].from))
      pause = i;
  }
  if (!pause || notes.empty()) return std::nullopt;
  std::sort(notes.begin(), notes.end());
  const TRun& before = runs[*pause - 1];
  const TRun& after = runs[*pause + 1];
  return TPause{static_cast<double>((before.to - before.from) + (after.to - after.from)) - notes[notes.size() / 2],
                static_cast<double>(runs[*pause].to - runs[*pause].from)};
}

// Asks the window manager to bring `window` back and give it the focus, as
// a taskbar does.
void Activate(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

void BM_MinimisedMusic(benchmark::State& state) {
  Display* display = vel::bench::XDisplay();
  if (!vel::bench::XTestReady(display) || !vel::bench::WindowManagerRunning(display)) {
    state.SkipWithError("no X display with the XTEST extension and a window manager");
    return;
  }
  vel::bench::TDemoFolder demo(false);
  const fs::path played = demo.dir / "played.raw";
  std::vector<double> repeated, silent, minimised;
  for (auto _ : state) {
    fs::remove(played);
    const pid_t pid = vel::bench::StartWindowedVel(demo.dir, played);
    if (pid < 0) {
      state.SkipWithError("cannot start vel");
      break;
    }
    const Window game = vel::bench::PlayDemoToFirstClickWait(display, pid);
    double away = 0;
    if (game) {
      const auto iconified = TClock::now();
      XIconifyWindow(display, game, DefaultScreen(display));
      XFlush(display);
      std::this_thread::sleep_for(kMinimised);
      away = vel::bench::MsSince(iconified);
      Activate(display, game);
      std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    vel::bench::EndProgram(pid);
    const std::optional<TPause> pause = game ? FindPause(LoudnessPerMs(played)) : std::nullopt;
    if (!pause) {
      state.SkipWithError("no pause was found in the music played");
      break;
    }
    state.SetIterationTime(pause->silent / 1000);
    repeated.push_back(pause->repeated);
    silent.push_back(pause->silent);
    minimised.push_back(away);
  }
  vel::bench::ReportSpread(state, "repeated_ms", repeated);
  vel::bench::ReportSpread(state, "silent_ms", silent);
  vel::bench::ReportSpread(state, "minimised_ms", minimised);
}
BENCHMARK(BM_MinimisedMusic)->Iterations(vel::bench::Runs(3))->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
