#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "platform/tray_backend.h"

namespace vel {

// Stands in for the desktop's tray until it is asked for: shows nothing and
// keeps the menu until Connect hands it the real tray, which then gets the
// menu and raises its events through this one. Main thread only.
class TLateTray final : public TTrayBackend {
public:
  // The desktop's tray from now on; false, changing nothing, for none.
  bool Connect(std::unique_ptr<TTrayBackend> tray);

  void ShowIcon(std::string_view tip) override;
  void HideIcon() override;
  void SetMenu(std::vector<TTrayMenuItem> items) override;
  void PopupMenu() override;

private:
  std::unique_ptr<TTrayBackend> tray_;
  std::vector<TTrayMenuItem> menu_; // what Connect hands the tray
};

} // namespace vel
