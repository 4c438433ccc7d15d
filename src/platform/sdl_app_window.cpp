/*
 * Sets an SDL window's icon, describes the window as the owner of dialogs, and puts the tray's
 * window interface onto an SDL window. Hiding or showing the taskbar button sends an X11
 * _NET_WM_STATE client message to the root window, so it takes effect only where SDL reports the
 * X11 subsystem. The cached flag is updated before that check, so TaskbarButtonVisible reports the
 * last request on any system.
 */
#include "platform/sdl_app_window.h"

#include "platform/icon_file.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace vel {

void SetWindowIcon(SDL_Window* window, const TIconPicture& picture) {
  // The surface wraps the picture's pixels instead of copying them, with a pitch of width * 4
  // bytes for 32-bit ARGB.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32, picture.width * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

std::optional<TDialogOwner> DialogOwnerOf(SDL_Window* window) {
  if (!window || (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) return std::nullopt;
  TDialogOwner owner;
  SDL_GetWindowPosition(window, &owner.area.x, &owner.area.y);
  SDL_GetWindowSize(window, &owner.area.w, &owner.area.h);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // owner.x11Window is filled only on X11; on any other subsystem it keeps its default.
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    owner.x11Window = static_cast<unsigned long>(info.info.x11.window);
  return owner;
}

bool TSdlAppWindow::Minimized() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

void TSdlAppWindow::SetTaskbarButtonVisible(bool visible) {
  // A repeated request returns here, so the window manager is not sent the same message twice.
  if (visible == buttonVisible_) return;
  buttonVisible_ = visible;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = info.info.x11.window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = visible ? 0 : 1; // remove or add the state
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False));
  event.xclient.data.l[3] = 1; // from a normal application
  // The request goes to the root window with the substructure masks, where the window manager
  // receives state requests; XFlush sends it now rather than with the next Xlib call.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(display);
}

void TSdlAppWindow::Restore() {
  // Showing comes first, then restoring from minimised, then raising, so a hidden or minimised
  // window comes back in front.
  SDL_ShowWindow(window_);
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

void TSdlAppWindow::Minimize() { SDL_MinimizeWindow(window_); }

} // namespace vel
