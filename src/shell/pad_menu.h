#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/name_value_list.h"

namespace vel {

// The rules of the gamepad settings form over the gamepad file: which pad
// button serves each mouse action (one action per button), the cursor speed
// and the dead zone as slider positions, and what saving writes. A view shows
// it and forwards the player's changes; headless runs drive it directly.
class TPadMenu {
public:
  static constexpr int ActionCount = 5;
  // The mouse actions of the boxes, in order: left, right, wheel click, wheel up, wheel down.
  static constexpr std::array<int32_t, ActionCount> ActionValues{-1, -2, -3, -6, -7};
  static constexpr int ButtonCount = 16;
  static constexpr int SpeedMax = 10; // slider positions 1..10, 100 px/s each
  static constexpr int DeadZoneMax = 10; // slider positions 0..10, 10 % each

  // Reads the file (a missing one reads as empty) into the boxes and sliders.
  void Open(std::string_view fileName);

  // Box `action` shows pad button `button` (0 none, 1..16); another box that
  // showed the same button shows none.
  void SetBox(int action, int button);
  int Box(int action) const { return boxes_[action]; }

  void SetSpeedPosition(int position);
  void SetDeadZonePosition(int position);
  int SpeedPosition() const { return speed_; }
  int DeadZonePosition() const { return deadZone_; }
  // The read-outs: "(%dpix/sec)" and "%d ％" (Shift-JIS).
  std::string SpeedText() const;
  std::string DeadZoneText() const;

  // The reset button after its question: on yes the first three buttons click
  // left, right and middle and the wheel has none; the sliders go back to
  // 400 px/s and 10 % either way.
  void ResetMouse(bool confirmed);

  // Writes the boxes and sliders into the file (made, with its folder, when
  // missing). Buttons holding a mouse action the form no longer gives them, or
  // no value, become "0"; keys and other lines stay. False when it cannot be written.
  bool Save(std::string_view fileName) const;

private:
  std::array<int, ActionCount> boxes_{};
  int speed_ = 4;
  int deadZone_ = 1;
};

} // namespace vel
