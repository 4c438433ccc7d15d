// How soon the sample game shows its first picture. In a real window (needs an
// X display: run it under xvfb-run -s '-screen 0 1280x1024x24'), build/vel
// (beside this program) starts on a copy of build/demo with SDL's silent
// audio driver, and the X server is watched from here: the time to its window
// being mapped, to the window first showing a picture that is not all black,
// and to the first picture of more than one colour (the opening movie's first
// picture; the game's backdrop before it is one colour), each read back from
// the window. Two ways in: launched straight into the game (its start-up
// menu switched off by a second pack), timed from the launch; and through the
// start-up menu, timed from the press of Return on its start button (which
// has the focus), sent through the XTEST extension once the menu is shown.
// "black" is the time the window was shown black; the first picture's
// minimum, median and maximum over the iterations are given too. Beside it,
// the peer: an SDL window with a renderer made in this process, one picture
// presented, and the time until the X server shows it. Headless, the program
// runs in this process on its virtual clock to its first frame and to the
// movie's first picture. Two more cases play the game through XTEST: a click
// at its first click wait until the window answers it (beside an SDL window
// that answers in the frame that reads the click), and what a window left
// alone costs (the first click wait, the start-up menu): its pictures a
// second, those that change a pixel, and the program's CPU.

#include "platform/sjis.h"
#include "shell/program.h"
#include "support/demo_game.h"
#include "support/pack_builder.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr int kGameWidth = 640;
constexpr int kGameHeight = 480;
constexpr auto kGiveUp = std::chrono::seconds(20);

double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// A copy of build/demo in a temporary folder, its start-up menu switched off
// by data1.pack unless it is wanted.
struct TDemoCopy {
  fs::path dir;
  explicit TDemoCopy(bool withMenu) {
    std::string pattern = (fs::temp_directory_path() / "vel-first-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    vel::bench::CopyDemoAsBuilt(dir);
    if (!withMenu)
      vel::test::BuildPack(dir / "GameData", 1,
                           {{"System\\etc\\Game.dat", vel::bench::DemoGameDatWithoutStartupMenu()}});
  }
  ~TDemoCopy() { fs::remove_all(dir); }
};

TDemoCopy& Demo() {
  static TDemoCopy demo(false);
  return demo;
}

// What a window shows, read back from the X server.
enum class TShown { Black, OneColour, Picture };

// A window that goes before it is read answers an X error, which is not fatal here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The X display every case watches through, opened once for the run (null
// without one): a connection made and closed per case can be refused by a
// busy server.
Display* XDisplay() {
  static Display* const display = [] {
    Display* opened = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (opened) XSetErrorHandler(&IgnoreXError);
    return opened;
  }();
  return display;
}

// SDL's video for the peers, started once and kept for the run, as the
// engine keeps it: started again after a quit, it can fail.
bool SdlVideo() {
  static const bool ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  return ready;
}

std::optional<TShown> ReadShown(Display* display, Window window) {
  XImage* image = XGetImage(display, window, 0, 0, kGameWidth, kGameHeight, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  const unsigned long first = XGetPixel(image, 0, 0) & 0xFFFFFF;
  TShown shown = first == 0 ? TShown::Black : TShown::OneColour;
  for (int y = 0; y < kGameHeight && shown != TShown::Picture; ++y) {
    for (int x = 0; x < kGameWidth; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
      if (pixel == first) continue;
      shown = TShown::Picture;
      break;
    }
  }
  XDestroyImage(image);
  return shown;
}

struct TTimes {
  double mapped = 0;
  double picture = 0;
  double movie = 0;
};

// The process that made a window, as the window says (0 when it does not).
pid_t WindowPid(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  pid_t pid = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left,
                         &data) == Success &&
      data && format == 32 && count == 1)
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// Watches the X server from `start` until `window` (or, with none given, the
// first window of the game's size that `pid` maps from then on) shows a
// picture of more than one colour.
std::optional<TTimes> Watch(Display* display, TClock::time_point start, Window window, pid_t pid = 0) {
  TTimes times;
  bool mapped = window != 0;
  bool coloured = false;
  while (TClock::now() - start < kGiveUp) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify || mapped) continue;
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width == kGameWidth &&
          attributes.height == kGameHeight && WindowPid(display, event.xmap.window) == pid) {
        window = event.xmap.window;
        mapped = true;
        times.mapped = MsSince(start);
      }
    }
    if (mapped) {
      const std::optional<TShown> shown = ReadShown(display, window);
      if (shown && *shown != TShown::Black && !coloured) {
        coloured = true;
        times.picture = MsSince(start);
      }
      if (shown == TShown::Picture) {
        times.movie = MsSince(start);
        return times;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

void EndProgram(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int tries = 0; tries < 100; ++tries) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

void Report(benchmark::State& state, double mapped, double picture, double movie) {
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["window_ms"] = benchmark::Counter(mapped, average);
  state.counters["picture_ms"] = benchmark::Counter(picture, average);
  state.counters["movie_ms"] = benchmark::Counter(movie, average);
  state.counters["black_ms"] = benchmark::Counter(picture - mapped, average);
}

void ReportSpread(benchmark::State& state, std::vector<double> pictures) {
  if (pictures.empty()) return;
  std::sort(pictures.begin(), pictures.end());
  state.counters["picture_min_ms"] = pictures.front();
  state.counters["picture_median_ms"] = pictures[pictures.size() / 2];
  state.counters["picture_max_ms"] = pictures.back();
}

// The first window `pid` maps from now on that is not of the game's size (the
// start-up menu), or 0 when none comes.
Window WaitForMenu(Display* display, pid_t pid) {
  const auto start = TClock::now();
  while (TClock::now() - start < kGiveUp) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width != kGameWidth &&
          WindowPid(display, event.xmap.window) == pid)
        return event.xmap.window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

// Presses Return in `window`; the time of the press.
TClock::time_point PressReturn(Display* display, Window window) {
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  const KeyCode key = XKeysymToKeycode(display, XK_Return);
  const auto pressed = TClock::now();
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  XFlush(display);
  return pressed;
}

// Launched straight into the game (argument 0), timed from the launch, or
// through the start-up menu (argument 1), timed from the press of its start button.
void BM_WindowToFirstPicture(benchmark::State& state) {
  const bool throughMenu = state.range(0) == 1;
  Display* display = XDisplay();
  int xtest = 0;
  if (!display || (throughMenu && !XTestQueryExtension(display, &xtest, &xtest, &xtest, &xtest))) {
    state.SkipWithError("no X display with the XTEST extension");
    return;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  std::optional<TDemoCopy> withMenu;
  if (throughMenu) withMenu.emplace(true);
  const fs::path game = throughMenu ? withMenu->dir : Demo().dir;
  double mapped = 0, picture = 0, movie = 0;
  std::vector<double> pictures;
  for (auto _ : state) {
    XSync(display, True);
    auto start = TClock::now();
    const pid_t pid = vel::bench::StartWindowedVel(game);
    if (pid < 0) {
      state.SkipWithError("cannot start vel");
      break;
    }
    if (throughMenu) {
      const Window menu = WaitForMenu(display, pid);
      if (!menu) {
        EndProgram(pid);
        state.SkipWithError("no start-up menu came");
        break;
      }
      // The menu has drawn itself and its button holds the focus.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      start = PressReturn(display, menu);
    }
    const std::optional<TTimes> times = Watch(display, start, 0, pid);
    EndProgram(pid);
    if (!times) {
      state.SkipWithError("no picture came");
      break;
    }
    state.SetIterationTime(times->picture / 1000);
    mapped += times->mapped;
    picture += times->picture;
    movie += times->movie;
    pictures.push_back(times->picture);
  }
  Report(state, mapped, picture, movie);
  ReportSpread(state, pictures);
}
BENCHMARK(BM_WindowToFirstPicture)->ArgName("menu")->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peer: the least an SDL program does to show a picture in a window.
void BM_SdlWindowToPicture(benchmark::State& state) {
  Display* display = XDisplay();
  if (!display || !SdlVideo()) {
    state.SkipWithError("no X display");
    return;
  }
  double mapped = 0, picture = 0;
  for (auto _ : state) {
    const auto start = TClock::now();
    SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kGameWidth,
                                          kGameHeight, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
      if (window) SDL_DestroyWindow(window);
      state.SkipWithError("no renderer");
      break;
    }
    mapped += MsSince(start);
    // Two colours, so the watch ends at this picture.
    SDL_SetRenderDrawColor(renderer, 0x33, 0x66, 0x99, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 0x99, 0x66, 0x33, 255);
    const SDL_Rect half{0, 0, kGameWidth / 2, kGameHeight};
    SDL_RenderFillRect(renderer, &half);
    SDL_RenderPresent(renderer);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const Window x11 = SDL_GetWindowWMInfo(window, &info) ? info.info.x11.window : 0;
    const std::optional<TTimes> times = x11 ? Watch(display, start, x11) : std::nullopt;
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    if (!times) {
      state.SkipWithError("the picture did not show");
      break;
    }
    state.SetIterationTime(times->movie / 1000);
    picture += times->movie;
  }
  Report(state, mapped, picture, picture);
}
BENCHMARK(BM_SdlWindowToPicture)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The window's picture as 0x00RRGGBB pixels, empty when it cannot be read.
std::vector<uint32_t> ReadPixels(Display* display, Window window) {
  XImage* image = XGetImage(display, window, 0, 0, kGameWidth, kGameHeight, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(kGameWidth) * kGameHeight);
  for (int y = 0; y < kGameHeight; ++y) {
    uint32_t* row = pixels.data() + static_cast<size_t>(y) * kGameWidth;
    // A 32-bit picture is read row by row, a quick read being a finer clock.
    if (image->bits_per_pixel == 32) {
      std::memcpy(row, image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line, kGameWidth * 4u);
      for (int x = 0; x < kGameWidth; ++x) row[x] &= 0xFFFFFF;
    } else {
      for (int x = 0; x < kGameWidth; ++x) row[x] = XGetPixel(image, x, y) & 0xFFFFFF;
    }
  }
  XDestroyImage(image);
  return pixels;
}

// Moves the pointer to (x, y) in `window` and clicks its left button there
// through XTEST; the time of the press.
TClock::time_point ClickAt(Display* display, Window window, int x, int y) {
  Window child = 0;
  int rootX = 0, rootY = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  XSync(display, False);
  const auto pressed = TClock::now();
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  return pressed;
}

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

// Milliseconds from `clicked` until `window` shows a pixel that differs from
// the resting picture where nothing moved by itself; nothing when none comes.
std::optional<double> WatchResponse(Display* display, Window window, const TRestingPicture& rest,
                                    TClock::time_point clicked) {
  while (TClock::now() - clicked < std::chrono::seconds(2)) {
    const std::vector<uint32_t> now = ReadPixels(display, window);
    if (now.size() != rest.pixels.size()) return std::nullopt;
    for (size_t i = 0; i < now.size(); ++i)
      if (!rest.moving[i] && now[i] != rest.pixels[i]) return MsSince(clicked);
  }
  return std::nullopt;
}

void ReportResponses(benchmark::State& state, std::vector<double> responses) {
  if (responses.empty()) return;
  std::sort(responses.begin(), responses.end());
  state.counters["response_min_ms"] = responses.front();
  state.counters["response_median_ms"] = responses[responses.size() / 2];
  state.counters["response_max_ms"] = responses.back();
}

// A click at the sample game's first click wait (its first line whole, the
// window's marker blinking and the character breathing) until the window
// shows its answer: the first pixel that changes where nothing moved while
// the game waited. The way there is played through XTEST: a click skips the
// opening movie and Return keeps the heroine's name.
void BM_ClickToResponse(benchmark::State& state) {
  Display* display = XDisplay();
  int xtest = 0;
  if (!display || !XTestQueryExtension(display, &xtest, &xtest, &xtest, &xtest)) {
    state.SkipWithError("no X display with the XTEST extension");
    return;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  std::vector<double> responses;
  for (auto _ : state) {
    XSync(display, True);
    const pid_t pid = vel::bench::StartWindowedVel(Demo().dir);
    if (pid < 0) {
      state.SkipWithError("cannot start vel");
      break;
    }
    std::optional<double> response;
    Window game = 0;
    // The movie shows a picture; the game window is the one of the game's size.
    if (const std::optional<TTimes> times = Watch(display, TClock::now(), 0, pid)) {
      (void)times;
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
          XWindowAttributes attributes;
          if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
              attributes.width == kGameWidth && attributes.height == kGameHeight &&
              WindowPid(display, children[i]) == pid)
            game = children[i];
        }
        if (children) XFree(children);
      }
    }
    if (game) {
      XSetInputFocus(display, game, RevertToParent, CurrentTime);
      // Past the time a click into a window just activated is ignored.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      ClickAt(display, game, kGameWidth / 2, kGameHeight / 2);
      if (const Window dialog = WaitForMenu(display, pid)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        PressReturn(display, dialog);
        XSetInputFocus(display, game, RevertToParent, CurrentTime);
        // The scene fades and slides in and its first line is written out.
        std::this_thread::sleep_for(std::chrono::seconds(7));
        const TRestingPicture rest = WatchAtRest(display, game, std::chrono::milliseconds(1500));
        if (!rest.pixels.empty())
          response = WatchResponse(display, game, rest, ClickAt(display, game, kGameWidth / 2, kGameHeight / 2));
      }
    }
    EndProgram(pid);
    if (!response) {
      state.SkipWithError("the click at the first line got no answer");
      break;
    }
    state.SetIterationTime(*response / 1000);
    responses.push_back(*response);
  }
  ReportResponses(state, responses);
}
BENCHMARK(BM_ClickToResponse)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peer: an SDL window at 60 frames a second whose picture changes in the
// frame that reads the click, timed as the game's click is.
void BM_SdlClickToResponse(benchmark::State& state) {
  Display* display = XDisplay();
  int xtest = 0;
  if (!display || !XTestQueryExtension(display, &xtest, &xtest, &xtest, &xtest) ||
      !SdlVideo()) {
    state.SkipWithError("no X display with the XTEST extension");
    return;
  }
  std::vector<double> responses;
  for (auto _ : state) {
    SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kGameWidth,
                                          kGameHeight, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const Window x11 = renderer && SDL_GetWindowWMInfo(window, &info) ? info.info.x11.window : 0;
    std::optional<double> response;
    if (x11) {
      const auto frame = [&](bool clicked) {
        SDL_SetRenderDrawColor(renderer, clicked ? 0x99 : 0x33, 0x66, clicked ? 0x33 : 0x99, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
      };
      const auto frames = [&](std::chrono::milliseconds length) {
        const auto start = TClock::now();
        while (TClock::now() - start < length) {
          SDL_Event event;
          while (SDL_PollEvent(&event)) {}
          frame(false);
          std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
      };
      frames(std::chrono::milliseconds(300));
      XSetInputFocus(display, x11, RevertToParent, CurrentTime);
      frames(std::chrono::milliseconds(500));
      const TRestingPicture rest = WatchAtRest(display, x11, std::chrono::milliseconds(100));
      const auto clicked = ClickAt(display, x11, kGameWidth / 2, kGameHeight / 2);
      bool seen = false;
      auto due = TClock::now();
      while (!response && TClock::now() - clicked < std::chrono::seconds(2)) {
        if (TClock::now() >= due) {
          SDL_Event event;
          while (SDL_PollEvent(&event)) seen = seen || event.type == SDL_MOUSEBUTTONDOWN;
          frame(seen);
          due += std::chrono::milliseconds(16);
        }
        const std::vector<uint32_t> now = ReadPixels(display, x11);
        if (!rest.pixels.empty() && now.size() == rest.pixels.size() && now != rest.pixels)
          response = MsSince(clicked);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (!response) {
      state.SkipWithError("the peer's click got no answer");
      break;
    }
    state.SetIterationTime(*response / 1000);
    responses.push_back(*response);
  }
  ReportResponses(state, responses);
}
BENCHMARK(BM_SdlClickToResponse)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// The window of the game's size that `pid` shows, 0 when there is none.
Window GameWindow(Display* display, pid_t pid) {
  Window root = 0, parent = 0, *children = nullptr, game = 0;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        attributes.width == kGameWidth && attributes.height == kGameHeight && WindowPid(display, children[i]) == pid)
      game = children[i];
  }
  if (children) XFree(children);
  return game;
}

// What a window left alone costs: the sample game at its first click wait
// (argument 0: the window's marker blinks, the character breathes), or its
// start-up menu left open (argument 1: its banner's moon and star move).
// Presents a second, those that change the picture, and the CPU of the
// program as a percentage of a core, over five seconds each time.
void BM_AtRest(benchmark::State& state) {
  const bool menu = state.range(0) == 1;
  Display* display = XDisplay();
  int xtest = 0;
  if (!display || !XTestQueryExtension(display, &xtest, &xtest, &xtest, &xtest)) {
    state.SkipWithError("no X display with the XTEST extension");
    return;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  std::optional<TDemoCopy> withMenu;
  if (menu) withMenu.emplace(true);
  std::vector<TAtRest> runs;
  for (auto _ : state) {
    XSync(display, True);
    const pid_t pid = vel::bench::StartWindowedVel(menu ? withMenu->dir : Demo().dir);
    if (pid < 0) {
      state.SkipWithError("cannot start vel");
      break;
    }
    Window watched = 0;
    if (menu) {
      watched = WaitForMenu(display, pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    } else if (Watch(display, TClock::now(), 0, pid)) {
      const Window game = GameWindow(display, pid);
      XSetInputFocus(display, game, RevertToParent, CurrentTime);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      ClickAt(display, game, kGameWidth / 2, kGameHeight / 2);
      if (const Window dialog = game ? WaitForMenu(display, pid) : 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        PressReturn(display, dialog);
        XSetInputFocus(display, game, RevertToParent, CurrentTime);
        std::this_thread::sleep_for(std::chrono::seconds(8));
        watched = game;
      }
    }
    std::optional<TAtRest> cost;
    if (watched) cost = WatchAtRestCost(display, watched, pid, std::chrono::seconds(5));
    EndProgram(pid);
    if (!cost) {
      state.SkipWithError(menu ? "no start-up menu came" : "the first click wait was not reached");
      break;
    }
    state.SetIterationTime(1);
    runs.push_back(*cost);
  }
  if (runs.empty()) return;
  const auto spread = [&](const char* name, double TAtRest::*field) {
    std::vector<double> values;
    for (const TAtRest& run : runs) values.push_back(run.*field);
    std::sort(values.begin(), values.end());
    state.counters[std::string(name) + "_min"] = values.front();
    state.counters[std::string(name) + "_median"] = values[values.size() / 2];
    state.counters[std::string(name) + "_max"] = values.back();
  };
  spread("presents_per_s", &TAtRest::presents);
  spread("changing_per_s", &TAtRest::changing);
  spread("cpu_percent", &TAtRest::cpu);
}
BENCHMARK(BM_AtRest)->ArgName("menu")->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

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
