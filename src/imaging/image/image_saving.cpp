#include "imaging/image/argb_image.h"
#include "imaging/image/bmp_headers.h"
#include "imaging/image/image_codecs.h"

#include "base/stream.h"

#include <bit>
#include <exception>

namespace vel {

namespace {

// A 32-bit uncompressed Windows BMP, rows bottom-up, alpha kept as each
// pixel's fourth byte.
void WriteBmp32(const TPixelStore& store, TStream& stream) {
  const uint32_t imageSize = uint32_t(store.width) * uint32_t(store.height) * 4;
  WriteBmpHeaders(stream, store.width, store.height, 32, imageSize);

  // Pixel words are stored little-endian, which is the file's byte order.
  static_assert(std::endian::native == std::endian::little);
  for (int32_t y = store.height - 1; y >= 0; --y) stream.WriteBuffer(store.Row(y), size_t(store.width) * 4);
}

} // namespace

bool TARGB8888::SaveToStream(TStream* stream) const {
  if (!stream || !current_ || current_->pixels.empty()) return false;
  try {
    WriteBmp32(*current_, *stream);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TARGB8888::SaveJpegToStream(TStream* stream, int32_t quality) const {
  if (!stream || !current_ || current_->pixels.empty()) return;
  EncodeJpegStream(*current_, *stream, quality);
}

} // namespace vel
