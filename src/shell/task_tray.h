#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tray_backend.h"

namespace vel {

// The application title as the tray's tip: at most 63 bytes, cut before a
// character that would not fit whole.
std::string TrayTip(std::string_view title);

// The notification-area icon and its display modes (TaskTrayMode):
// 0 never an icon; 1 always an icon and the taskbar button; 2 always an icon,
// the taskbar button hidden while minimised; 3 the icon and no taskbar button
// only while minimised. Main thread only.
class TTaskTray {
public:
  // With a timer, Tick polls the window every 500 ms.
  TTaskTray(TTrayBackend& backend, TAppWindow& window, bool withTimer);
  ~TTaskTray();
  TTaskTray(const TTaskTray&) = delete;
  TTaskTray& operator=(const TTaskTray&) = delete;

  // Applies a mode when it differs from the stored one.
  void SetMode(int32_t mode);
  int32_t Mode() const { return mode_; }
  void AddIcon();
  void RemoveIcon();
  bool IconShown() const { return iconShown_; }
  void SetPopupMenu(std::vector<TTrayMenuItem> items);
  // Called with True when the window is minimised and False when restored.
  void SetMinimizeCallback(std::function<void(bool)> callback) { onMinimize_ = std::move(callback); }

  // Runs TimerPoll when 500 ms have passed since the last poll (with a timer only).
  void Tick(uint64_t nowMs);
  // Follows the window into and out of the minimised state.
  void TimerPoll();
  void HandleEvent(TTrayEvent event);

private:
  TTrayBackend& backend_;
  TAppWindow& window_;
  bool withTimer_;
  uint64_t lastPollMs_ = 0;
  bool lastIconic_ = true;
  bool iconShown_ = false;
  bool hasMenu_ = false;
  bool inPoll_ = false;
  int32_t mode_ = 0;
  std::function<void(bool)> onMinimize_;
};

} // namespace vel
