#pragma once
#include "imaging/image/argb_image.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace vel {

class TStream;

// The largest picture any decoder accepts: checked before allocating.
constexpr int64_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t(1) << 28;
bool ImageSizeAllowed(int64_t width, int64_t height);

// Decodes a picture chosen by the extension of name (".bmp", ".jpg", ".png",
// in any case). Nothing for any other extension or a rejected JPEG; throws
// EImageError (or the stream's error) for unreadable BMP or PNG data.
std::unique_ptr<TPixelStore> DecodeImageStream(TStream& stream, std::string_view name);

// A Windows BMP from the stream's position. 32-bit pictures keep their fourth
// byte as alpha, every other depth is opaque. Throws EImageError.
std::unique_ptr<TPixelStore> DecodeBmpStream(TStream& stream);

// A PNG from the stream's position, or from 4 bytes further when the stream
// does not start with the signature there. Throws EImageError.
std::unique_ptr<TPixelStore> DecodePngStream(TStream& stream);

// A JPEG from the start of the stream, opaque. A picture the decoder rejects
// shows a message box and gives nothing; one the pixel budget has no room
// for only gives nothing.
std::unique_ptr<TPixelStore> DecodeJpgStream(TStream& stream);

// The store as a baseline colour JPEG of the given quality (1 .. 100), alpha
// dropped. Throws EImageError when the encoder fails.
void EncodeJpegStream(const TPixelStore& store, TStream& stream, int32_t quality);

} // namespace vel
