#pragma once
#include <atomic>

union SDL_Event;

namespace vel {

// Watches SDL's events for what the main form acts on beside the input: each
// request to close the window (the close box, or the session asking to quit).
class TSdlWindowEvents {
public:
  TSdlWindowEvents();
  ~TSdlWindowEvents();
  TSdlWindowEvents(const TSdlWindowEvents&) = delete;
  TSdlWindowEvents& operator=(const TSdlWindowEvents&) = delete;

  // True once for each close request since the last call.
  bool TakeCloseRequest() { return closeRequests_.exchange(0) > 0; }
  // The window has the keyboard focus: True until a focus event says otherwise.
  bool HasFocus() const { return focus_.load(); }

private:
  static int Watch(void* self, SDL_Event* event);
  std::atomic<int> closeRequests_{0};
  std::atomic<bool> focus_{true};
};

// Pumps the pending events of GTK's (the dialogs', the tray's) main context.
void PumpDesktopEvents();

} // namespace vel
