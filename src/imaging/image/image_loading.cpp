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
  const int64_t refusals = BudgetRefusalsOnThisThread();
  // The load error, saying so when the pixel budget refused the picture.
  const auto failed = [&] {
    std::string message = std::string(name) + Sjis("の読み込みに失敗しました");
    if (BudgetRefusalsOnThisThread() != refusals) message += std::string(" (") + kOverBudgetText + ")";
    return EImageError(message);
  };
  try {
    store = DecodeImageStream(*stream, name);
  } catch (const std::exception&) {
    throw failed();
  }
  // A decoder that gives no picture for want of budget fails the same way.
  if (!store && BudgetRefusalsOnThisThread() != refusals) throw failed();
  own_ = std::move(store);
  current_ = own_.get();
  UpdateHasAlpha();
  return true;
}

bool TARGB8888::LoadBmpStream(TStream* stream) { return LoadFromStream(stream, ".bmp"); }

bool TARGB8888::LoadJpgStream(TStream* stream) { return LoadFromStream(stream, ".jpg"); }

bool TARGB8888::LoadPngStream(TStream* stream) { return LoadFromStream(stream, ".png"); }

} // namespace vel
