/*
 * A button built on the message object, with page stops, waiting and opening on text turned off.
 * Pointer moves, clicks, locking and checking are shown as named motions; a missing Off motion
 * falls back to *OffMouse, and the locked state wins over the checked one. A click leaves clicked_
 * true through one Update. SaveToStream writes the four flags after the base data, and
 * LoadFromStream reads them back in the same order.
 */
#include "objects/controls/button_lib.h"

#include "base/sjis_text.h"
#include "base/stream.h"

#include <array>

namespace vel {

TButtonLib::TButtonLib(TImageOwner owner) : TMessageLib(owner) {
  SetPageStop(false);
  SetNoWait(true);
  SetOpenOnText(false);
  SetDefaultSpeed(-1);
}

void TButtonLib::Reset() {
  TMessageLib::Reset();
  checked_ = locked_ = clicked_ = previousClicked_ = false;
}

void TButtonLib::Update(int32_t code, int32_t elapsedMs) {
  TMessageLib::Update(code, elapsedMs);
  // A click sets clicked_. The next Update keeps it and records it in previousClicked_, and the
  // Update after that finds them equal and clears it.
  if (clicked_ == previousClicked_) clicked_ = false;
  previousClicked_ = clicked_;
}

void TButtonLib::SelectOrOffMouse(std::string_view motion) {
  SetMotionByName(IndexOfMotion(motion) >= 0 ? motion : std::string_view("*OffMouse"));
}

bool TButtonLib::Click(int32_t code, int32_t x, int32_t y) {
  // A move without a code only records where the pointer is.
  TMessageLib::MouseMove(0, x, y);
  // A click that is masked out, locked, invisible or off the button returns false without calling
  // OnClicked.
  if (!Visible() || (EventMask() & code) == 0 || locked_ || !HitTest(x, y)) return false;
  // A checked button keeps its check motion when clicked.
  if (!checked_) SetMotionByName("*OnClick", true);
  clicked_ = true;
  if (OnClicked) OnClicked();
  return true;
}

void TButtonLib::MouseMove(int32_t code, int32_t x, int32_t y) {
  TMessageLib::MouseMove(0, x, y);
  if (!Visible() || (EventMask() & code) == 0) return;
  if (locked_) {
    SetMotionByName("*OnLock");
    return;
  }
  if (checked_) {
    SetMotionByName("*OnCheck");
    return;
  }
  // Motion names are compared in lower case. A button leaving an On state switches to the matching
  // Off motion before the base class handles the move with the real code.
  const std::string current = SJISLowerCase(GetMotionName());
  if (current == "*onlock")
    SelectOrOffMouse("*OffLock");
  else if (current == "*oncheck")
    SelectOrOffMouse("*OffCheck");
  else if (current == "*onclick")
    SelectOrOffMouse("*OffClick");
  TMessageLib::MouseMove(code, x, y);
}

void TButtonLib::SetLock(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  if (locked_)
    SetMotionByName("*OnLock");
  else if (checked_)
    SetMotionByName("*OnCheck");
  else
    SelectOrOffMouse("*OffLock");
}

void TButtonLib::SetCheck(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  // While the button is locked, a change of check is only stored, with no motion and no callback;
  // a later SetLock(false) shows *OnCheck without calling OnChecked.
  if (locked_) return;
  if (checked_) {
    SetMotionByName("*OnCheck");
    if (OnChecked) OnChecked();
  } else {
    SelectOrOffMouse("*OffCheck");
    if (OnUnchecked) OnUnchecked();
  }
}

bool TButtonLib::SaveToStream(TStream& stream) {
  if (!TMessageLib::SaveToStream(stream)) return false;
  std::array<uint8_t, ButtonBlockSize> block{};
  block[0] = checked_;
  block[1] = locked_;
  block[2] = clicked_;
  block[3] = previousClicked_;
  stream.WriteBuffer(block.data(), block.size());
  return true;
}

bool TButtonLib::LoadFromStream(TStream& stream) {
  if (!TMessageLib::LoadFromStream(stream)) return false;
  std::array<uint8_t, ButtonBlockSize> block{};
  // A short read returns false with the flags left as they were, after the base data has already
  // been loaded.
  if (stream.Read(block.data(), block.size()) != block.size()) return false;
  checked_ = block[0] != 0;
  locked_ = block[1] != 0;
  clicked_ = block[2] != 0;
  previousClicked_ = block[3] != 0;
  return true;
}

} // namespace vel
