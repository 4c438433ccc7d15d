#pragma once
#include "base/name_value_list.h"
#include "imaging/image/argb_image.h"
#include "objects/screens/menu_actions.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

class TARGB8888CellDraw;
class TImageLib;

// The player's input to an in-game screen for one update.
struct TScreenInput {
  static constexpr int32_t kLeftButton = 0x10001;
  static constexpr int32_t kRightButton = 0x10002;

  int32_t X = 0;
  int32_t Y = 0;
  bool Moved = false;
  // kLeftButton, kRightButton or 0.
  int32_t Button = 0;
  // Escape, Backspace, Enter or the engine's own cancel request.
  bool Cancel = false;
};

// What the in-game screens share: the layout file (the script's name
// overrides the screen's own), the snapshot of the picture under the screen,
// the input pause, and an open flag. The layout is read again only when its
// name changed; Close forgets the name, so the next Open always builds the
// screen anew.
class TScreenBase {
public:
  bool IsOpen() const { return open_; }
  const TARGB8888& Snapshot() const { return snapshot_; }
  int32_t MuteRemaining() const { return mute_.Remaining(); }

protected:
  // True when the layout was read now (its parts are to be made anew). A
  // missing file leaves every value at its default.
  bool ReadLayout(std::string_view scriptName, std::string_view defaultName);
  std::string LayoutValue(std::string_view name) const { return layout_.Value(name); }
  int32_t LayoutInt(std::string_view name, int32_t defaultValue) const;
  // Up to count comma-separated integers; missing ones are 0.
  void LayoutInts(std::string_view name, int32_t* values, int count) const;
  // A part of the layout: its pictures ("<prefix>.Filename", "main,second",
  // each name in `folder`), its place ("<prefix>.Position", x, y, z) and its
  // hit area ("<prefix>.HitSize").
  void PlacePart(TImageLib& image, std::string_view folder, const std::string& prefix) const;
  // A copy of the display, made opaque and, when the colour is not 0, blended
  // with it.
  void TakeSnapshot(const TARGB8888& display, uint32_t blendColor);
  void DrawSnapshot(TARGB8888CellDraw& target) const;
  void ForgetLayout();

  TScreenMuteTimer mute_;
  TARGB8888 snapshot_;
  bool open_ = false;

private:
  TNameValueList layout_;
  std::string layoutName_;
  bool layoutRead_ = false;
};

} // namespace vel
