#pragma once
#include "objects/messages/message_lib.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vel {

// A button: a message window whose text shows at once and whose image
// carries motions for its states ("*OnLock", "*OnCheck", "*OnClick" and their
// "*Off" forms). A click reported by Click stays visible for one full update.
class TButtonLib : public TMessageLib {
public:
  // The button's part of the save record, after the window's record: the
  // checked, locked, clicked and previous-clicked bytes, then zeros.
  static constexpr size_t ButtonBlockSize = 132;

  explicit TButtonLib(TImageOwner owner = {});

  void Reset() override;
  // The window's update, then the click flag is cleared once it has been
  // seen for one full update.
  void Update(int32_t code, int32_t elapsedMs) override;
  // A visible, unlocked button whose event mask shares a bit with the code is
  // clicked by a point in its hit area: "*OnClick" starts unless it is checked.
  bool Click(int32_t code, int32_t x, int32_t y) override;
  // Locked and checked buttons keep their motions; after a lock, check or
  // click motion the matching "*Off" motion follows (or "*OffMouse"), and
  // the image's own mouse motions run.
  void MouseMove(int32_t code, int32_t x, int32_t y) override;
  bool SaveToStream(TStream& stream) override;
  bool LoadFromStream(TStream& stream) override;

  void SetLock(bool locked);
  // While locked only the flag changes.
  void SetCheck(bool checked);
  bool Locked() const { return locked_; }
  bool Checked() const { return checked_; }
  bool Clicked() const { return clicked_; }

  std::function<void()> OnChecked;
  std::function<void()> OnUnchecked;
  std::function<void()> OnClicked;

private:
  // The motion, or "*OffMouse" when the image has no such motion.
  void SelectOrOffMouse(std::string_view motion);

  bool checked_ = false;
  bool locked_ = false;
  bool clicked_ = false;
  bool previousClicked_ = false;
};

} // namespace vel
