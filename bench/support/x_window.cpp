/*
 * Lets a benchmark watch and drive a program's window through one shared X connection, which
 * XDisplay opens once and every other function takes. Windows are found by walking the tree below
 * the root for a viewable window whose _NET_WM_PID matches the process, split by whether it is
 * exactly game sized. WaitForWindowOf repeats that search each millisecond. ReadPixels and
 * ReadShown grab the game-sized area to tell whether anything is drawn yet, and ClickAt and
 * PressReturn inject input through XTEST and return the moment used as a timing mark.
 * PlayDemoToFirstClickWait chains these in a fixed order: game window, first picture, click,
 * dialog, Return, then a settling wait.
 */
#include "x_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace vel::bench {

namespace {

// A window that goes before it is read answers an X error, which is not fatal here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The first CARDINAL of a window's property, when it has one.
std::optional<unsigned long> CardinalOf(Display* display, Window window, const char* name, Atom kind) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  std::optional<unsigned long> value;
  // Only the first item is requested (offset 0, length 1), so a longer property still yields its
  // first value; a wrong type or format leaves the result empty, and Xlib returns 32-bit data as
  // longs.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, kind, &type, &format,
                         &count, &left, &data) == Success &&
      data && format == 32 && count == 1)
    value = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return value;
}

// Depth first below `parent`, at most `depth` levels down (a top-level
// window, and the client windows inside a window manager's frames).
Window Search(Display* display, Window parent, int depth, pid_t pid, bool gameSize) {
  // found stays 0 until a match, which also ends the loop; a failed XQueryTree gives 0 for this
  // whole branch.
  Window root = 0, up = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    // Unmapped or unreadable children are skipped together with everything below them.
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    // The size must match exactly, so 640 x 480 counts as game and every other size only matches
    // when gameSize is false.
    const bool game = attributes.width == kGameWidth && attributes.height == kGameHeight;
    // A child of the wrong size or pid is still searched below while depth allows; depth 3 from
    // the root reaches three levels down.
    if (game == gameSize && CardinalOf(display, children[i], "_NET_WM_PID", XA_CARDINAL) == static_cast<unsigned long>(pid))
      found = children[i];
    else if (depth > 1)
      found = Search(display, children[i], depth - 1, pid, gameSize);
  }
  if (children) XFree(children);
  return found;
}

} // namespace

double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

Display* XDisplay() {
  // A function-local static is opened on the first call only and never closed; without DISPLAY it
  // stays null for the run and is not retried.
  static Display* const display = [] {
    Display* opened = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (opened) XSetErrorHandler(&IgnoreXError);
    return opened;
  }();
  return display;
}

bool XTestReady(Display* display) {
  int unused = 0;
  // The extension's version and event numbers are not needed, so all four outputs share one
  // variable.
  return display && XTestQueryExtension(display, &unused, &unused, &unused, &unused);
}

bool WindowManagerRunning(Display* display) {
  // The presence of a _NET_SUPPORTING_WM_CHECK entry on the root counts as a running window
  // manager; the window it names is not checked.
  return display && CardinalOf(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).has_value();
}

Window FindWindowOf(Display* display, pid_t pid, bool gameSize) {
  return Search(display, DefaultRootWindow(display), 3, pid, gameSize);
}

Window WaitForWindowOf(Display* display, pid_t pid, bool gameSize, std::chrono::milliseconds limit) {
  const auto start = TClock::now();
  // A zero limit returns 0 without searching; otherwise the first hit returns at once.
  while (TClock::now() - start < limit) {
    if (const Window window = FindWindowOf(display, pid, gameSize)) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

std::vector<uint32_t> ReadPixels(Display* display, Window window) {
  // This always asks for 640 x 480 from the top-left corner, so a read outside the window fails
  // and gives null.
  XImage* image = XGetImage(display, window, 0, 0, kGameWidth, kGameHeight, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(kGameWidth) * kGameHeight);
  for (int y = 0; y < kGameHeight; ++y) {
    uint32_t* row = pixels.data() + static_cast<size_t>(y) * kGameWidth;
    // A 32-bit picture is read row by row, a quick read being a finer clock.
    if (image->bits_per_pixel == 32) {
      // bytes_per_line can exceed 640 * 4 through padding, so each row starts at its own offset;
      // the top byte is masked so that pixels compare as 0x00RRGGBB.
      std::memcpy(row, image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line, kGameWidth * 4u);
      for (int x = 0; x < kGameWidth; ++x) row[x] &= 0xFFFFFF;
    } else {
      // Other depths go through XGetPixel, one call per pixel.
      for (int x = 0; x < kGameWidth; ++x) row[x] = XGetPixel(image, x, y) & 0xFFFFFF;
    }
  }
  XDestroyImage(image);
  return pixels;
}

std::optional<TShown> ReadShown(Display* display, Window window) {
  const std::vector<uint32_t> pixels = ReadPixels(display, window);
  if (pixels.empty()) return std::nullopt;
  // Any pixel unlike the first makes a picture; a uniform frame is Black only when that colour is
  // 0.
  for (const uint32_t pixel : pixels)
    if (pixel != pixels.front()) return TShown::Picture;
  return pixels.front() == 0 ? TShown::Black : TShown::OneColour;
}

TClock::time_point ClickAt(Display* display, Window window, int x, int y, std::chrono::milliseconds hold) {
  Window child = 0;
  int rootX = 0, rootY = 0;
  // XTEST moves the pointer in root coordinates on the current screen (-1), hence the translation.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
  // The sync makes the move reach the server before the press, so the press lands at the new
  // position.
  XSync(display, False);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  if (hold.count() > 0) {
    XFlush(display);
    std::this_thread::sleep_for(hold);
  }
  // The time is taken before the release is sent, so a latency measured from it starts no later
  // than the event.
  const auto released = TClock::now();
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  return released;
}

TClock::time_point PressReturn(Display* display, Window window) {
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  const KeyCode key = XKeysymToKeycode(display, XK_Return);
  // The press and release go out in one flush right after this time is taken.
  const auto pressed = TClock::now();
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  XFlush(display);
  return pressed;
}

Window PlayDemoToFirstClickWait(Display* display, pid_t pid) {
  constexpr auto kGiveUp = std::chrono::seconds(20);
  const auto start = TClock::now();
  // The game window and its first picture share 20 seconds counted from start; the dialog later
  // gets its own 20.
  const Window game = WaitForWindowOf(display, pid, true, kGiveUp);
  // A failed read (nullopt) counts as not yet a picture.
  while (game && ReadShown(display, game) != TShown::Picture) {
    if (TClock::now() - start > kGiveUp) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!game) return 0;
  XSetInputFocus(display, game, RevertToParent, CurrentTime);
  // Past the time a click into a window just activated is ignored.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // A click at the centre, (320, 240), skips the opening movie.
  ClickAt(display, game, kGameWidth / 2, kGameHeight / 2);
  // The dialog is told apart only by not being 640 x 480.
  const Window dialog = WaitForWindowOf(display, pid, false, kGiveUp);
  if (!dialog) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  PressReturn(display, dialog);
  XSetInputFocus(display, game, RevertToParent, CurrentTime);
  // The scene fades and slides in and its first line is written out.
  std::this_thread::sleep_for(std::chrono::seconds(7));
  return game;
}

} // namespace vel::bench
