#pragma once
#include <optional>

#include "platform/dialogs.h"
#include "platform/tray_backend.h"

struct SDL_Window;

namespace vel {

struct TIconPicture;

// Gives the window its icon.
void SetWindowIcon(SDL_Window* window, const TIconPicture& picture);

// The window as the owner of dialogs: its client area on the screen and its X11
// id; nothing while it is hidden or minimised.
std::optional<TDialogOwner> DialogOwnerOf(SDL_Window* window);

// The SDL main window as the tray sees it. Hiding the taskbar button asks the
// window manager to skip the window in its taskbar (X11); elsewhere the button stays.
class TSdlAppWindow final : public TAppWindow {
public:
  explicit TSdlAppWindow(SDL_Window* window) : window_(window) {}
  bool Minimized() const override;
  void SetTaskbarButtonVisible(bool visible) override;
  bool TaskbarButtonVisible() const override { return buttonVisible_; }
  void Restore() override;
  void Minimize() override;

private:
  SDL_Window* window_;
  bool buttonVisible_ = true;
};

} // namespace vel
