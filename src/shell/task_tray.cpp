/*
 * Keeps a notification-area icon and the window's taskbar button in step with a display mode and
 * the window's minimised state. The constructor routes the backend's events into HandleEvent, and
 * the destructor cuts that route before hiding the icon. AddIcon and RemoveIcon act only when
 * iconShown_ changes, so callers may call them freely. SetMode lays out the restored state at
 * once, and TimerPoll, driven by Tick, lays out the mode again each time the window goes into or
 * out of the minimised state.
 */
#include "shell/task_tray.h"

#include "base/message_dialog.h"
#include "base/sjis_text.h"

namespace vel {

// Walks whole Shift-JIS characters and stops before one that would end past byte 63: at 62 bytes a
// two-byte character (next 64) is left out, so the tip stays 62 bytes.
std::string TrayTip(std::string_view title) {
  constexpr size_t kMaxBytes = 63;
  size_t end = 0;
  while (end < title.size()) {
    const size_t next = end + SJISCharSize(title, end);
    if (next > kMaxBytes) break;
    end = next;
  }
  return std::string(title.substr(0, end));
}

TTaskTray::TTaskTray(TTrayBackend& backend, TAppWindow& window, bool withTimer)
    : backend_(backend), window_(window), withTimer_(withTimer) {
  backend_.SetEventHandler([this](TTrayEvent event) { HandleEvent(event); });
}

TTaskTray::~TTaskTray() {
  // The handler is cleared first, so no backend event can reach this object during or after its
  // destruction.
  backend_.SetEventHandler(nullptr);
  RemoveIcon();
}

void TTaskTray::AddIcon() {
  if (iconShown_) return;
  backend_.ShowIcon(TrayTip(ApplicationTitle()));
  iconShown_ = true;
}

void TTaskTray::RemoveIcon() {
  if (!iconShown_) return;
  backend_.HideIcon();
  iconShown_ = false;
}

void TTaskTray::SetPopupMenu(std::vector<TTrayMenuItem> items) {
  hasMenu_ = !items.empty();
  backend_.SetMenu(std::move(items));
}

void TTaskTray::SetMode(int32_t mode) {
  if (mode == mode_) return;
  mode_ = mode;
  switch (mode) {
  case 0:
  case 3:
    window_.SetTaskbarButtonVisible(true);
    RemoveIcon();
    break;
  case 1:
  case 2:
    window_.SetTaskbarButtonVisible(true);
    AddIcon();
    break;
  default:
    break;
  }
}

void TTaskTray::Tick(uint64_t nowMs) {
  // Unsigned subtraction against lastPollMs_, which starts at 0, so a poll runs once 500 ms have
  // passed since the last one.
  if (!withTimer_ || nowMs - lastPollMs_ < 500) return;
  lastPollMs_ = nowMs;
  TimerPoll();
}

void TTaskTray::TimerPoll() {
  // Keeps a poll started from inside a poll, such as one reached through onMinimize_, from running
  // the transition a second time.
  if (inPoll_) return;
  inPoll_ = true;
  const bool iconic = window_.Minimized();
  // lastIconic_ starts true, so a first poll that finds the window restored runs the restore
  // branch.
  if (iconic != lastIconic_) {
    if (iconic) {
      if (onMinimize_) onMinimize_(true);
      if (mode_ == 0) RemoveIcon();
      else if (mode_ == 1) AddIcon();
      else if (mode_ == 2 || mode_ == 3) {
        AddIcon();
        window_.SetTaskbarButtonVisible(false);
      }
    } else {
      if (onMinimize_) onMinimize_(false);
      window_.SetTaskbarButtonVisible(true);
      if (mode_ == 1 || mode_ == 2) AddIcon();
      else if (mode_ == 0 || mode_ == 3) RemoveIcon();
    }
  }
  lastIconic_ = iconic;
  inPoll_ = false;
}

void TTaskTray::HandleEvent(TTrayEvent event) {
  switch (event) {
  case TTrayEvent::Activate:
    window_.SetTaskbarButtonVisible(true);
    window_.Restore();
    break;
  case TTrayEvent::Menu:
    if (hasMenu_) backend_.PopupMenu();
    break;
  case TTrayEvent::HostRestarted:
    // The new host knows no icon: the one that was shown goes up again, and a
    // mode without an icon stays without one.
    if (iconShown_) {
      // Cleared first because AddIcon does nothing while the flag is set.
      iconShown_ = false;
      AddIcon();
    }
    break;
  }
}

} // namespace vel
