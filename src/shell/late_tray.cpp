/*
 * Forwards tray calls to a tray handed over later, dropping icon calls until then and keeping the
 * menu for the connection.
 */
#include "shell/late_tray.h"

namespace vel {

bool TLateTray::Connect(std::unique_ptr<TTrayBackend> tray) {
  if (!tray) return false;
  tray_ = std::move(tray);
  tray_->SetEventHandler([this](TTrayEvent event) { Raise(event); });
  tray_->SetMenu(menu_);
  return true;
}

void TLateTray::ShowIcon(std::string_view tip) {
  if (tray_) tray_->ShowIcon(tip);
}

void TLateTray::HideIcon() {
  if (tray_) tray_->HideIcon();
}

void TLateTray::SetMenu(std::vector<TTrayMenuItem> items) {
  // Kept as a copy so a later Connect still hands the tray the latest menu.
  menu_ = items;
  if (tray_) tray_->SetMenu(std::move(items));
}

void TLateTray::PopupMenu() {
  if (tray_) tray_->PopupMenu();
}

} // namespace vel
