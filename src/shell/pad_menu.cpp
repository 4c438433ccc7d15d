/*
 * Holds the gamepad form's state in memory and maps it to and from the gamepad file, a name=value
 * list where ButtonN holds the action number for pad button N, and Speed and DeadZone hold pixels
 * per second and percent. Open fills the boxes and sliders from the file, the setters keep each
 * value in range and each button on at most one box, and Save rewrites the same file from that
 * state.
 */
#include "shell/pad_menu.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "base/stream.h"
#include "base/whole_file.h"
#include "platform/confined_open.h"
#include "platform/paths.h"
#include "platform/sjis.h"

namespace vel {

namespace {

// The nearest integer, halves to the even neighbour.
int Nearest(double x) { return static_cast<int>(std::nearbyint(x)); }

std::string ButtonKey(int n) { return "Button" + std::to_string(n); }

bool IsMouseAction(int32_t value) {
  return std::find(TPadMenu::ActionValues.begin(), TPadMenu::ActionValues.end(), value) !=
         TPadMenu::ActionValues.end();
}

TNameValueList ReadList(std::string_view fileName) {
  TNameValueList list;
  if (const auto file = ReadWholeFileBeneath(fileName, TWholeFileKind::Settings)) list.LoadFromStream(file.get());
  return list;
}

} // namespace

void TPadMenu::Open(std::string_view fileName) {
  const TNameValueList list = ReadList(fileName);
  // For each action, the lowest-numbered button whose value is that action's number wins; with no
  // match the box stays at 0.
  for (int a = 0; a < ActionCount; ++a) {
    boxes_[a] = 0;
    const std::string wanted = std::to_string(ActionValues[a]);
    for (int n = 1; n <= ButtonCount && boxes_[a] == 0; ++n)
      if (list.IndexOfName(ButtonKey(n)) >= 0 && list.Value(ButtonKey(n)) == wanted) boxes_[a] = n;
  }
  // Speed 400 reads as 400 * 10 / 1000 = position 4 and DeadZone 10 as 10 * 10 / 100 = position 1;
  // a missing or unparsable value takes these defaults, and the setter clamps the rest, so 2000
  // becomes position 10.
  SetSpeedPosition(Nearest(StrToIntDef(list.Value("Speed"), 400) * double{SpeedMax} / 1000));
  SetDeadZonePosition(Nearest(StrToIntDef(list.Value("DeadZone"), 10) * double{DeadZoneMax} / 100));
}

void TPadMenu::SetBox(int action, int button) {
  if (action < 0 || action >= ActionCount) return;
  boxes_[action] = std::clamp(button, 0, ButtonCount);
  if (boxes_[action] == 0) return;
  // Only a nonzero button is taken from other boxes, so any number of boxes may show none; a
  // button of 20 has already become 16.
  for (int other = 0; other < ActionCount; ++other)
    if (other != action && boxes_[other] == boxes_[action]) boxes_[other] = 0;
}

void TPadMenu::SetSpeedPosition(int position) { speed_ = std::clamp(position, 1, SpeedMax); }
void TPadMenu::SetDeadZonePosition(int position) { deadZone_ = std::clamp(position, 0, DeadZoneMax); }

std::string TPadMenu::SpeedText() const {
  return "(" + std::to_string(Nearest(speed_ * 1000.0 / SpeedMax)) + "pix/sec)";
}

std::string TPadMenu::DeadZoneText() const {
  return std::to_string(Nearest(deadZone_ * 100.0 / DeadZoneMax)) + " " + Sjis("％");
}

void TPadMenu::ResetMouse(bool confirmed) {
  if (confirmed) boxes_ = {1, 2, 3, 0, 0};
  speed_ = 4;
  deadZone_ = 1;
}

bool TPadMenu::Save(std::string_view fileName) const {
  TNameValueList list = ReadList(fileName);
  for (int n = 1; n <= ButtonCount; ++n) {
    const std::string key = ButtonKey(n);
    const std::optional<int32_t> value = ParseInt32(list.Value(key));
    // Clearing every button that held a mouse action before the boxes are written drops an
    // action's old button: Button2=-1 with left click now on button 5 ends as Button2=0 and
    // Button5=-1.
    if (list.IndexOfName(key) < 0 || !value || IsMouseAction(*value)) list.SetValue(key, "0");
  }
  for (int a = 0; a < ActionCount; ++a)
    if (boxes_[a] > 0) list.SetValue(ButtonKey(boxes_[a]), std::to_string(ActionValues[a]));
  list.SetValue("Speed", std::to_string(Nearest(speed_ * 1000.0 / SpeedMax)));
  list.SetValue("DeadZone", std::to_string(Nearest(deadZone_ * 100.0 / DeadZoneMax)));
  if (!ResolveBeneathForWrite(fileName)) return false;
  MakeFoldersBeneath(FolderPart(fileName));
  return ReplaceFileBeneath(fileName, list.Text());
}

} // namespace vel
