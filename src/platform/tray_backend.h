#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// What the player does to the notification-area icon.
enum class TTrayEvent {
  Activate, // the icon's primary action (a left click where the host reports one)
  Menu,     // the icon asks for its popup menu
  HostRestarted, // the desktop's tray host came back: the icon must be added again
};

struct TTrayMenuItem {
  std::string text; // Shift-JIS
  std::function<void()> action;
};

// A notification-area icon. Main thread only.
class TTrayBackend {
public:
  virtual ~TTrayBackend() = default;
  // Shows the icon with its tip (Shift-JIS).
  virtual void ShowIcon(std::string_view tip) = 0;
  virtual void HideIcon() = 0;
  virtual void SetMenu(std::vector<TTrayMenuItem> items) = 0;
  // Opens the menu at the pointer, where the host leaves that to the program.
  virtual void PopupMenu() = 0;
  // Receives the icon's events.
  void SetEventHandler(std::function<void(TTrayEvent)> handler) { handler_ = std::move(handler); }

protected:
  void Raise(TTrayEvent event) const {
    if (handler_) handler_(event);
  }

private:
  std::function<void(TTrayEvent)> handler_;
};

// The application's main window as the tray sees it: whether it is minimised,
// its taskbar button, and minimising it or bringing it back.
class TAppWindow {
public:
  virtual ~TAppWindow() = default;
  virtual bool Minimized() const = 0;
  virtual void SetTaskbarButtonVisible(bool visible) = 0;
  virtual bool TaskbarButtonVisible() const = 0;
  virtual void Restore() = 0;
  virtual void Minimize() = 0;
};

} // namespace vel
