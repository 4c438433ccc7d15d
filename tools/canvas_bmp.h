#pragma once
// A painted canvas as the bytes of a 32-bit BMP file, alpha kept, as the
// animation makers put their pictures into .b files.

#include "base/stream.h"
#include "imaging/image/argb_image.h"
#include "paint.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vel::paint {

inline std::vector<uint8_t> CanvasBmp(const TCanvas& canvas) {
  TARGB8888 image;
  image.SetSize(canvas.Width(), canvas.Height());
  const std::vector<uint32_t> pixels = canvas.Pixels();
  for (int32_t y = 0; y < canvas.Height(); ++y)
    std::memcpy(image.Store()->Row(y), pixels.data() + size_t(y) * size_t(canvas.Width()), size_t(canvas.Width()) * 4);
  TMemoryStream out;
  image.SaveToStream(&out);
  return out.TakeBytes();
}

} // namespace vel::paint
