/*
 * Runs the in-game system menu. Open reads the layout, and Build creates the buttons and images
 * only when ReadLayout reports true; it then captures the game under blendColor_ and sets each
 * button's lock and check from the host. Update waits out the mute time, passes moves and left
 * clicks to the buttons and runs the first clicked button's action; a right click or cancel asks
 * to leave. A chosen result waits in pending_ and is returned only after the following mute time
 * runs out. Close destroys every part.
 */
#include "objects/screens/vel_menu.h"

#include <algorithm>
#include <string>

namespace vel {

namespace {

constexpr std::string_view kMenuLayout = "System\\Menu\\Layout.dat";
constexpr std::string_view kMenuFolder = "System\\Menu\\";
constexpr size_t kMaxActionLength = 63;

} // namespace

TVelMenu::TVelMenu(TMenuHost& host, TImageOwner owner) : host_(host), owner_(owner) {}

void TVelMenu::Build() {
  buttons_.clear();
  images_.clear();
  // Both counts are held to 0..kMaxParts; a missing count gives no parts.
  const int32_t buttonCount = std::clamp(LayoutInt("ButtonCount", 0), 0, kMaxParts);
  const int32_t imageCount = std::clamp(LayoutInt("ImageCount", 0), 0, kMaxParts);
  blendColor_ = static_cast<uint32_t>(LayoutInt("BlendColor", 0));
  beginMuteTime_ = LayoutInt("BeginMuteTime", 0);
  endMuteTime_ = LayoutInt("EndMuteTime", 0);
  clickMuteTime_ = LayoutInt("ClickMuteTime", 0);
  const auto place = [this](TImageLib& image, const std::string& prefix) {
    // Motion sounds play on the last effect channel at full volume.
    if (owner_.sound) image.SetSoundChannel(owner_.effectChannels - 1);
    image.SetSoundVolume(255);
    PlacePart(image, kMenuFolder, prefix);
  };
  for (int32_t i = 0; i < buttonCount; ++i) {
    const std::string prefix = "btn[" + std::to_string(i) + "]";
    TMenuButton button{std::make_unique<TButtonLib>(owner_), {}};
    place(*button.Button, prefix);
    std::string action = LayoutValue(prefix + ".Action");
    // Action text longer than 63 bytes is cut before parsing.
    if (action.size() > kMaxActionLength) action.resize(kMaxActionLength);
    button.Action = ParseMenuAction(action);
    buttons_.push_back(std::move(button));
  }
  for (int32_t i = 0; i < imageCount; ++i) {
    auto image = std::make_unique<TImageLib>(owner_);
    place(*image, "img[" + std::to_string(i) + "]");
    images_.push_back(std::move(image));
  }
}

void TVelMenu::RefreshButtons() {
  for (TMenuButton& button : buttons_) {
    TButtonLib& b = *button.Button;
    // Lock and check are reset on every Open, so no state carries over from an earlier opening; a
    // locked button is never marked checked here.
    b.SetLock(false);
    b.SetCheck(false);
    b.Appear();
    b.SetMotionByName("*enable", true);
    if (MenuActionLocked(button.Action, host_)) {
      b.SetLock(true);
    } else if (button.Action.What == TMenuAction::Kind::Value) {
      // A variable the host does not have shows unchecked.
      b.SetCheck(host_.IntVariable(button.Action.Argument).value_or(0) != 0);
    }
  }
  for (auto& image : images_) {
    image->Appear();
    image->SetMotionByName("*enable", true);
  }
}

void TVelMenu::Open(std::string_view scriptLayout, const TARGB8888& display) {
  if (ReadLayout(scriptLayout, kMenuLayout)) Build();
  TakeSnapshot(display, blendColor_);
  RefreshButtons();
  open_ = true;
  pending_ = MenuResult::None;
  mute_.Set(beginMuteTime_);
}

void TVelMenu::RunAction(TMenuButton& button) {
  const TMenuAction& action = button.Action;
  switch (action.What) {
  case TMenuAction::Kind::Nothing: return;
  // The result is returned only after the click mute time runs out.
  case TMenuAction::Kind::Result: LeaveWith(action.Result, clickMuteTime_); return;
  case TMenuAction::Kind::Script:
    host_.RunLabel(action.Argument);
    mute_.Set(clickMuteTime_);
    return;
  case TMenuAction::Kind::Value: {
    const auto value = host_.IntVariable(action.Argument);
    // A variable the host does not have locks the button instead of being created.
    if (!value) {
      button.Button->SetLock(true);
      return;
    }
    // Any non-zero value turns off and zero turns on: 5 becomes 0, and 0 becomes 1.
    const int32_t toggled = *value != 0 ? 0 : 1;
    host_.SetIntVariable(action.Argument, toggled);
    button.Button->SetCheck(toggled != 0);
    mute_.Set(clickMuteTime_);
    return;
  }
  }
}

void TVelMenu::LeaveWith(MenuResult result, int32_t muteMs) {
  pending_ = result;
  mute_.Set(muteMs);
  // Only a cancel hides the parts at once; other results leave them shown during the mute.
  if (result != MenuResult::Cancel) return;
  for (TMenuButton& button : buttons_) button.Button->Disappear();
  for (auto& image : images_) image->Disappear();
}

int32_t TVelMenu::Update(int32_t elapsedMs, const TScreenInput& input) {
  if (!open_) return static_cast<int32_t>(MenuResult::None);
  if (mute_.Update(elapsedMs)) {
    // Once the mute runs out, the pending result is returned on every call until Close.
    if (pending_ != MenuResult::None) return static_cast<int32_t>(pending_);
    if (input.Moved)
      for (TMenuButton& button : buttons_) button.Button->MouseMove(TScreenInput::kLeftButton, input.X, input.Y);
    if (input.Button == TScreenInput::kLeftButton) {
      for (TMenuButton& button : buttons_) {
        // Only the first button that takes the click acts.
        if (button.Button->Click(input.Button, input.X, input.Y)) {
          RunAction(button);
          break;
        }
      }
    } else if (input.Button == TScreenInput::kRightButton || input.Cancel) {
      LeaveWith(MenuResult::Cancel, endMuteTime_);
    }
  }
  for (TMenuButton& button : buttons_) button.Button->Update(0, elapsedMs);
  for (auto& image : images_) image->Update(0, elapsedMs);
  return static_cast<int32_t>(MenuResult::None);
}

void TVelMenu::Draw(TARGB8888CellDraw& target) {
  DrawSnapshot(target);
  for (auto& image : images_) image->Draw(&target, -1, 0, 0);
  for (TMenuButton& button : buttons_) button.Button->Draw(&target, -1, 0, 0);
}

void TVelMenu::Close() {
  buttons_.clear();
  images_.clear();
  snapshot_.Clear();
  ForgetLayout();
  open_ = false;
  pending_ = MenuResult::None;
}

} // namespace vel
