#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/icon_file.h"
#include "platform/tray_backend.h"

namespace vel {

// The tray icon as a StatusNotifier item (libayatana-appindicator3), which is
// what current Linux desktops show. The host opens the menu itself on a click;
// a middle click runs the menu's first item. GTK events must be pumped.
class TIndicatorTray final : public TTrayBackend {
public:
  // Nothing without a display, or without a D-Bus session (the first time
  // said in one line on standard error). `icon`: the game's icon, handed to
  // the desktop as a private file (TPrivateIconFile) while the tray lives; null
  // (or a file that cannot be made) for the desktop's generic game icon.
  static std::unique_ptr<TIndicatorTray> Create(const TIconPicture* icon);
  ~TIndicatorTray() override;
  TIndicatorTray(const TIndicatorTray&) = delete;
  TIndicatorTray& operator=(const TIndicatorTray&) = delete;

  void ShowIcon(std::string_view tip) override;
  void HideIcon() override;
  void SetMenu(std::vector<TTrayMenuItem> items) override;
  void PopupMenu() override {}

private:
  struct TState;
  explicit TIndicatorTray(std::unique_ptr<TState> state);
  std::unique_ptr<TState> state_;
};

} // namespace vel
