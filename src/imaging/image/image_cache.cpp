/*
 * Specialises the cache for pictures. The extension of the key picks the decoder, a decode that
 * throws or yields an empty image gives no object, so nothing is cached, and each picture is
 * charged four bytes per pixel.
 */
#include "imaging/image/argb_image.h"
#include "imaging/image/caches.h"

#include <exception>

namespace vel {

TARGB8888* TARGB8888Manager::Acquire(TStream& stream, int64_t size, std::string_view name) {
  return static_cast<TARGB8888*>(AcquireObject(stream, size, name));
}

std::shared_ptr<void> TARGB8888Manager::LoadObject(TStream& data, const std::string& key) {
  auto image = std::make_shared<TARGB8888>();
  const std::string_view name(key);
  const auto dot = name.rfind('.');
  // A key without a dot gets an empty extension, skips decoding and is cached as an empty image.
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  if (ext == ".bmp" || ext == ".jpg" || ext == ".png") {
    try {
      image->LoadFromStream(&data, ext);
    } catch (const std::exception&) {
      return nullptr;
    }
    // A rejected JPEG loads as an empty image.
    if (image->Empty()) return nullptr;
  }
  return image;
}

int64_t TARGB8888Manager::ObjectSize(const void* object) const {
  const auto* image = static_cast<const TARGB8888*>(object);
  return int64_t(image->GetWidth()) * image->GetHeight() * 4;
}

} // namespace vel
