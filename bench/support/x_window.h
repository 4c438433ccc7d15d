#pragma once
// Watching and playing a program's window through the X server, for the
// benchmarks that time what a player sees: finding the window a process
// shows (inside a window manager's frame or not), reading its picture back,
// and clicking or pressing keys in it through the XTEST extension.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace vel::bench {

using TClock = std::chrono::steady_clock;

// The size of the sample game's window and of the peer's.
constexpr int kGameWidth = 640;
constexpr int kGameHeight = 480;

double MsSince(TClock::time_point start);

// The X display, opened once for the run (a connection made and closed per
// case can be refused by a busy server), with X errors not fatal: a window
// that goes while it is read only fails that read. Null without a display.
Display* XDisplay();

// Whether the display takes fake input through the XTEST extension.
bool XTestReady(Display* display);

// Whether a window manager runs on the display.
bool WindowManagerRunning(Display* display);

// The viewable window that process `pid` shows, of the game's size or, with
// `gameSize` false, of another size (a dialog); 0 when there is none. A
// window manager's frames are looked through.
Window FindWindowOf(Display* display, pid_t pid, bool gameSize);

// Waits up to `limit` for that window; 0 when none came.
Window WaitForWindowOf(Display* display, pid_t pid, bool gameSize, std::chrono::milliseconds limit);

// What a game-sized window shows.
enum class TShown { Black, OneColour, Picture };
std::optional<TShown> ReadShown(Display* display, Window window);

// The window's game-sized picture as 0x00RRGGBB pixels, empty when it cannot be read.
std::vector<uint32_t> ReadPixels(Display* display, Window window);

// Moves the pointer to (x, y) in `window` and clicks its left button there,
// holding it down for `hold` (none: the release comes with the press); the
// time of the release.
TClock::time_point ClickAt(Display* display, Window window, int x, int y,
                           std::chrono::milliseconds hold = std::chrono::milliseconds(0));

// Gives `window` the focus and presses Return in it; the time of the press.
TClock::time_point PressReturn(Display* display, Window window);

// Plays the sample game, started as process `pid`, to its first click wait
// (its first line whole, the window's marker blinking and the character
// breathing): once the opening movie shows, a click skips it and Return
// keeps the heroine's name. The game's window, left running, or 0.
Window PlayDemoToFirstClickWait(Display* display, pid_t pid);

} // namespace vel::bench
