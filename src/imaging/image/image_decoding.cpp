#include "imaging/image/image_codecs.h"

#include <string>

namespace vel {

bool ImageSizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

namespace {

// The extension of name from its last "." after the last path delimiter, dot
// included, in lower case; empty when there is none.
std::string LowerExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  const size_t delimiter = name.find_last_of("\\/:");
  if (delimiter != std::string_view::npos && delimiter > dot) return {};
  std::string extension(name.substr(dot));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return extension;
}

} // namespace

std::unique_ptr<TPixelStore> DecodeImageStream(TStream& stream, std::string_view name) {
  const std::string extension = LowerExtension(name);
  if (extension == ".bmp") return DecodeBmpStream(stream);
  if (extension == ".jpg") return DecodeJpgStream(stream);
  if (extension == ".png") return DecodePngStream(stream);
  return nullptr;
}

} // namespace vel
