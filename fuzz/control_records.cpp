// Reads arbitrary bytes as a control's save record: the first byte chooses a
// scroll bar (even) or a button (odd), the rest is the record. The control is
// then clicked, dragged, played, drawn and saved, and its record must read
// back. A scroll bar's record reads back to the same bytes; a button's to the
// same flag block (loading its window runs one 1 ms update, which may type a
// character).
#include "base/stream.h"
#include "box_text_slots.h"
#include "imaging/image/caches.h"
#include "imaging/draw/draw_list.h"
#include "objects/controls/button_lib.h"
#include "objects/controls/image_scroll_bar.h"
#include "platform/dialogs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Exercise(vel::TPresentationObject& control) {
  vel::TARGB8888CellDraw list;
  for (int32_t ms : {0, 16, 700}) {
    control.Click(255, 3, 3);
    control.MouseButton(255, 40, 5);
    control.MouseMove(255, 5, 5);
    control.MouseMove(8, -70000, 2000000000);
    control.Update(1, ms);
    control.Draw(&list, 1, 0, 0);
  }
}

template <typename Control>
std::vector<uint8_t> Saved(Control& control) {
  vel::TMemoryStream stream;
  if (!control.SaveToStream(stream)) std::abort();
  return stream.TakeBytes();
}

template <typename Control>
void ReadBack(const std::vector<uint8_t>& record, Control& control) {
  vel::TMemoryStream stream(record);
  if (!control.LoadFromStream(stream)) std::abort();
}

void CheckScrollBar(vel::TMemoryStream& stream) {
  vel::TImageScrollBar bar;
  if (!bar.LoadFromStream(stream)) return;
  Exercise(bar);
  bar.SetMax(bar.Max() / 2);
  bar.ChangeValue(bar.Max());
  const std::vector<uint8_t> first = Saved(bar);
  vel::TImageScrollBar again;
  ReadBack(first, again);
  if (Saved(again) != first) std::abort();
}

void CheckButton(vel::TMemoryStream& stream) {
  vel::TButtonLib button;
  if (!button.LoadFromStream(stream)) return;
  Exercise(button);
  button.SetLock(!button.Locked());
  button.SetCheck(!button.Checked());
  const std::vector<uint8_t> first = Saved(button);
  vel::TButtonLib again;
  ReadBack(first, again);
  const std::vector<uint8_t> second = Saved(again);
  const size_t block = vel::TButtonLib::ButtonBlockSize;
  if (second.size() < block || !std::equal(first.end() - block, first.end(), second.end() - block)) std::abort();
  vel::TButtonLib third;
  ReadBack(second, third);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (vel::CreateABMPManagers(), true);
  (void)ready;
  static vel::fuzz::TBoxSlots slots;
  vel::TScriptedDialogs dialogs; // answers the rejected-JPEG message
  if (size == 0) return 0;
  vel::TMemoryStream stream(data + 1, size - 1);
  if ((data[0] & 1) == 0)
    CheckScrollBar(stream);
  else
    CheckButton(stream);
  return 0;
}
