// Reads arbitrary bytes as an image object's save record (state block, effect
// and user strings, kept layers decoded as pictures or animations), then
// plays, draws and saves it: a record that reads back must write a record
// that reads back to the same bytes.
#include "base/stream.h"
#include "imaging/image/caches.h"
#include "imaging/draw/draw_list.h"
#include "objects/image_lib.h"
#include "platform/dialogs.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (vel::CreateABMPManagers(), true);
  (void)ready;
  vel::TScriptedDialogs dialogs; // answers the rejected-JPEG message
  vel::TImageLib image;
  vel::TMemoryStream stream(data, size);
  if (!image.LoadFromStream(stream)) return 0;

  vel::TARGB8888CellDraw list;
  for (int32_t ms : {0, 16, 700}) {
    image.Update(1, ms);
    image.MouseMove(255, 5, 5);
    image.Draw(&list, 1, 0, 0);
  }
  image.HitTest(3, 4);
  image.ApplyEffects();

  vel::TMemoryStream first;
  if (!image.SaveToStream(first)) std::abort();
  vel::TImageLib again;
  first.SetPosition(0);
  if (!again.LoadFromStream(first)) std::abort();
  vel::TMemoryStream second;
  if (!again.SaveToStream(second) || second.Bytes() != first.Bytes()) std::abort();
  return 0;
}
