// Decodes arbitrary bytes as a BMP, JPEG or PNG picture, chosen by the first
// bytes as a file name would choose it. Refusals are expected; a picture that
// is accepted must be inside the size limits, hold all of its pixels and be no
// larger than its bytes can describe (at most 8256 pixels a byte: deflate's
// 1032 times 8 one-bit pixels), but for an RLE BMP of at most 4096 x 4096,
// which may end early and leave the rest black.
#include "base/stream.h"
#include "imaging/image/image_codecs.h"
#include "platform/dialogs.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* name = "f.png";
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') name = "f.bmp";
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) name = "f.jpg";
  vel::TScriptedDialogs dialogs; // answers the rejected-JPEG message
  vel::TMemoryStream stream(data, size);
  try {
    auto store = vel::DecodeImageStream(stream, name);
    if (!store) return 0;
    if (!vel::ImageSizeAllowed(store->width, store->height)) std::abort();
    if (store->pixels.size() != size_t(store->width) * size_t(store->height)) std::abort();
    const bool shortBmp = name[2] == 'b' && store->width <= 4096 && store->height <= 4096;
    if (store->pixels.size() > (size + 1) * 8256 && !shortBmp) std::abort();
  } catch (const vel::EImageError&) {
  }
  return 0;
}
