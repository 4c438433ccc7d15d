#include "imaging/image/argb_image.h"
#include "imaging/image/image_codecs.h"

#include "platform/sjis.h"

#include <exception>
#include <string>

namespace vel {

bool TARGB8888::LoadFromStream(TStream* stream, std::string_view name) {
  if (!stream) return false;
  Clear();
  std::unique_ptr<TPixelStore> store;
  try {
    store = DecodeImageStream(*stream, name);
  } catch (const std::exception&) {
    throw EImageError(std::string(name) + Sjis("の読み込みに失敗しました"));
  }
  own_ = std::move(store);
  current_ = own_.get();
  UpdateHasAlpha();
  return true;
}

bool TARGB8888::LoadBmpStream(TStream* stream) { return LoadFromStream(stream, ".bmp"); }

bool TARGB8888::LoadJpgStream(TStream* stream) { return LoadFromStream(stream, ".jpg"); }

bool TARGB8888::LoadPngStream(TStream* stream) { return LoadFromStream(stream, ".png"); }

} // namespace vel
