// Decodes arbitrary bytes as an icon file: a picture, when there is one, is
// whole and within the icon size limits.
#include "platform/icon_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto picture = vel::DecodeIcon(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!picture) return 0;
  if (picture->width < 1 || picture->width > 256 || picture->height < 1 || picture->height > 256) std::abort();
  if (picture->pixels.size() != static_cast<size_t>(picture->width) * picture->height) std::abort();
  return 0;
}
