/*
 * Counts close requests and follows the focus state from an SDL event watch, storing both in
 * atomics so any thread can read them. PumpDesktopEvents separately drains GLib's default main
 * context without blocking.
 */
#include "platform/sdl_window_events.h"

#include <SDL.h>
#include <glib.h>

namespace vel {

TSdlWindowEvents::TSdlWindowEvents() { SDL_AddEventWatch(&TSdlWindowEvents::Watch, this); }

TSdlWindowEvents::~TSdlWindowEvents() { SDL_DelEventWatch(&TSdlWindowEvents::Watch, this); }

int TSdlWindowEvents::Watch(void* self, SDL_Event* event) {
  const bool close = event->type == SDL_QUIT ||
                     (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_CLOSE);
  auto* events = static_cast<TSdlWindowEvents*>(self);
  // Requests are counted rather than flagged, so a request that arrives between two
  // TakeCloseRequest calls is still seen.
  if (close) events->closeRequests_.fetch_add(1);
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) events->focus_ = true;
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) events->focus_ = false;
  return 0;
}

void PumpDesktopEvents() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

} // namespace vel
