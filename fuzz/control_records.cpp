// Reads arbitrary bytes as a scroll bar's save record (its state block, then
// the thumb's and the bar's image records), then clicks, drags, plays, draws
// and saves it: a record that reads back must write a record that reads back
// to the same bytes.
#include "base/stream.h"
#include "imaging/caches.h"
#include "imaging/draw_list.h"
#include "objects/image_scroll_bar.h"
#include "platform/dialogs.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Exercise(vel::TPresentationObject& control) {
  vel::TARGB8888CellDraw list;
  for (int32_t ms : {0, 16, 700}) {
    control.MouseButton(255, 40, 5);
    control.MouseMove(255, 5, 5);
    control.MouseMove(8, -70000, 2000000000);
    control.Update(1, ms);
    control.Draw(&list, 1, 0, 0);
  }
}

// Saves, reads back into a fresh control and saves again: the same bytes.
template <typename Control>
void CheckRoundTrip(Control& control) {
  vel::TMemoryStream first;
  if (!control.SaveToStream(first)) std::abort();
  Control again;
  first.SetPosition(0);
  if (!again.LoadFromStream(first)) std::abort();
  vel::TMemoryStream second;
  if (!again.SaveToStream(second) || second.Bytes() != first.Bytes()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (vel::CreateABMPManagers(), true);
  (void)ready;
  vel::TScriptedDialogs dialogs; // answers the rejected-JPEG message
  vel::TMemoryStream stream(data, size);
  vel::TImageScrollBar bar;
  if (!bar.LoadFromStream(stream)) return 0;
  Exercise(bar);
  bar.SetMax(bar.Max() / 2);
  bar.ChangeValue(bar.Max());
  CheckRoundTrip(bar);
  return 0;
}
