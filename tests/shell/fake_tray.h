#pragma once
#include "platform/tray_backend.h"

#include <string>
#include <vector>

namespace vel::test {

// A tray that records what it was told and raises events on request.
class TFakeTray final : public TTrayBackend {
public:
  void ShowIcon(std::string_view tip) override {
    shown = true;
    this->tip = std::string(tip);
    ++adds;
  }
  void HideIcon() override { shown = false; }
  void SetMenu(std::vector<TTrayMenuItem> items) override { menu = std::move(items); }
  void PopupMenu() override { ++popups; }
  void Send(TTrayEvent event) const { Raise(event); }

  bool shown = false;
  std::string tip;
  int adds = 0;
  int popups = 0;
  std::vector<TTrayMenuItem> menu;
};

// A main window whose minimised state the test sets.
class TFakeAppWindow final : public TAppWindow {
public:
  bool Minimized() const override { return minimized; }
  void SetTaskbarButtonVisible(bool visible) override { button = visible; }
  bool TaskbarButtonVisible() const override { return button; }
  void Restore() override {
    minimized = false;
    ++restores;
  }
  void Minimize() override { minimized = true; }

  bool minimized = false;
  bool button = true;
  int restores = 0;
};

} // namespace vel::test
