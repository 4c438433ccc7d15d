// Reads arbitrary bytes as a message window's save record (the image record,
// the message block, the pending text and the log copy), then types, turns
// pages, draws and saves it: a record that reads back must write a record
// that reads back. (Not to the same bytes: loading runs one 1 ms update,
// which may type a character.) The read positions, the typing state and the
// dirty rectangle must stay consistent throughout.
#include "base/stream.h"
#include "box_text_slots.h"
#include "imaging/image/caches.h"
#include "imaging/draw/draw_list.h"
#include "objects/messages/message_lib.h"
#include "platform/dialogs.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(const vel::TMessageLib& window) {
  vel::fuzz::CheckLayout(window.Layout());
  if (window.FadeProgress() < 0 || window.FadeProgress() > vel::TMessageLib::FadeFull) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (vel::CreateABMPManagers(), true);
  (void)ready;
  static vel::fuzz::TBoxSlots slots;
  vel::TScriptedDialogs dialogs; // answers the rejected-JPEG message
  vel::TMessageLib window;
  vel::TMemoryStream stream(data, size);
  if (!window.LoadFromStream(stream)) return 0;

  vel::TARGB8888CellDraw list;
  for (int32_t ms : {0, 16, 700}) {
    window.Update(1, ms);
    window.Draw(&list, 1, 0, 0);
    window.Advance(1);
    Check(window);
  }
  window.ShowAll();
  window.CommitLog();
  Check(window);

  vel::TMemoryStream first;
  if (!window.SaveToStream(first)) std::abort();
  vel::TMessageLib again;
  first.SetPosition(0);
  if (!again.LoadFromStream(first)) std::abort();
  Check(again);
  vel::TMemoryStream second;
  if (!again.SaveToStream(second)) std::abort();
  vel::TMessageLib third;
  second.SetPosition(0);
  if (!third.LoadFromStream(second)) std::abort();
  return 0;
}
