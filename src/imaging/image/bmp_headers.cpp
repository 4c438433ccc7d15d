#include "imaging/image/bmp_headers.h"

#include "base/stream.h"

namespace vel {

namespace {
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
} // namespace

void WriteBmpHeaders(TStream& stream, int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t imageSize) {
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  stream.WriteU8('B');
  stream.WriteU8('M');
  stream.WriteU32(offset + imageSize);
  stream.WriteU32(0); // two reserved words
  stream.WriteU32(offset);

  stream.WriteU32(kInfoHeaderSize);
  stream.WriteI32(width);
  stream.WriteI32(height); // positive: bottom-up
  stream.WriteU16(1);      // planes
  stream.WriteU16(bitsPerPixel);
  stream.WriteU32(0); // uncompressed
  stream.WriteU32(imageSize);
  stream.WriteU32(0); // horizontal and vertical resolution
  stream.WriteU32(0);
  stream.WriteU32(0); // colours used, colours important
  stream.WriteU32(0);
}

} // namespace vel
