#pragma once
#include "objects/controls/button_lib.h"
#include "objects/image_lib.h"
#include "objects/screens/screen_base.h"

#include <memory>
#include <string>
#include <vector>

namespace vel {

// The in-game system menu: a snapshot of the game under buttons and images
// from "System\Menu\Layout.dat" (or the script's layout file). A button's
// action gives a result code for the engine, runs a script label or toggles a
// script variable.
class TVelMenu final : public TScreenBase {
public:
  static constexpr int32_t kMaxParts = 256;

  // The host answers the locks and carries out script and value actions; the
  // owner gives the parts their sound channels.
  TVelMenu(TMenuHost& host, TImageOwner owner = {});

  // scriptLayout: the script's layout file name (empty: the menu's own).
  void Open(std::string_view scriptLayout, const TARGB8888& display);
  // The result code (MenuResult) once the pause after the player's choice is
  // over; 0 while the menu stays open.
  int32_t Update(int32_t elapsedMs, const TScreenInput& input);
  void Draw(TARGB8888CellDraw& target);
  void Close();

  int32_t ButtonCount() const { return static_cast<int32_t>(buttons_.size()); }
  int32_t ImageCount() const { return static_cast<int32_t>(images_.size()); }
  const TButtonLib& Button(int32_t index) const { return *buttons_[index].Button; }
  const TImageLib& Image(int32_t index) const { return *images_[index]; }

private:
  struct TMenuButton {
    std::unique_ptr<TButtonLib> Button;
    TMenuAction Action;
  };

  void Build();
  void RefreshButtons();
  void RunAction(TMenuButton& button);
  void LeaveWith(MenuResult result, int32_t muteMs);

  TMenuHost& host_;
  TImageOwner owner_;
  std::vector<TMenuButton> buttons_;
  std::vector<std::unique_ptr<TImageLib>> images_;
  uint32_t blendColor_ = 0;
  int32_t beginMuteTime_ = 0;
  int32_t endMuteTime_ = 0;
  int32_t clickMuteTime_ = 0;
  MenuResult pending_ = MenuResult::None;
};

} // namespace vel
