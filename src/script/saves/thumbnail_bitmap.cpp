/*
 * Converts save thumbnails to and from 16-bit 5-5-5 BMP data. The writer cuts each channel to its
 * top 5 bits and writes bottom-up rows padded to 4 bytes. The reader checks every size the BMP
 * headers state against the buffer before it allocates, then widens each 5-bit channel back to 8
 * bits with full alpha.
 */
#include "script/saves/thumbnail_bitmap.h"

#include "base/stream.h"
#include "imaging/image/bmp_headers.h"

#include <cstdlib>

namespace vel {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint16_t kBitsPerPixel = 16;

// Little-endian reads, the byte order of BMP header fields.
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Bytes of one row of 16-bit pixels, padded to a multiple of 4.
uint64_t RowBytes(uint64_t width) { return (width * 2 + 3) / 4 * 4; }

// Keeps the top 5 bits of each of red, green and blue: 0xFFFF8040 gives r 0x1F, g 0x10 and b 0x08,
// so 0x7E08; alpha is lost.
uint16_t To555(uint32_t argb) {
  const uint32_t r = (argb >> 19) & 0x1F;
  const uint32_t g = (argb >> 11) & 0x1F;
  const uint32_t b = (argb >> 3) & 0x1F;
  return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

uint32_t From555(uint16_t pixel) {
  // Repeats the top bits in the low ones so the extremes map to the extremes: 0x1F widens to 0xFF,
  // 0 to 0, and 0x10 to 0x84.
  auto widen = [](uint32_t v) { return v << 3 | v >> 2; };
  return 0xFF000000u | widen((pixel >> 10) & 0x1F) << 16 | widen((pixel >> 5) & 0x1F) << 8 | widen(pixel & 0x1F);
}

} // namespace

TThumbnailBitmap::TThumbnailBitmap(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void WriteBmp555(const TThumbnailBitmap& image, TStream& stream) {
  if (image.Empty()) return;
  const auto rowBytes = static_cast<uint32_t>(RowBytes(static_cast<uint64_t>(image.Width())));
  const uint32_t imageSize = rowBytes * static_cast<uint32_t>(image.Height());
  WriteBmpHeaders(stream, image.Width(), image.Height(), kBitsPerPixel, imageSize);

  // One buffer serves every row; only its first width*2 bytes are overwritten, so the padding
  // stays zero.
  std::vector<uint8_t> row(rowBytes, 0);
  // BMP rows are stored bottom-up, so the picture's last row is written first.
  for (int32_t y = image.Height() - 1; y >= 0; --y) {
    const uint32_t* source = image.Row(y);
    for (int32_t x = 0; x < image.Width(); ++x) {
      const uint16_t pixel = To555(source[x]);
      row[static_cast<size_t>(x) * 2] = static_cast<uint8_t>(pixel);
      row[static_cast<size_t>(x) * 2 + 1] = static_cast<uint8_t>(pixel >> 8);
    }
    stream.WriteBuffer(row.data(), row.size());
  }
}

std::unique_ptr<TThumbnailBitmap> ReadBmp555(const uint8_t* data, size_t size) {
  if (!data || size < kFileHeaderSize + kInfoHeaderSize) return nullptr;
  if (data[0] != 'B' || data[1] != 'M') return nullptr;
  const uint64_t fileSize = GetU32(data + 2);
  const uint64_t pixelOffset = GetU32(data + 10);
  const uint8_t* info = data + kFileHeaderSize;
  const uint64_t infoSize = GetU32(info);
  const auto width = static_cast<int32_t>(GetU32(info + 4));
  const auto height = static_cast<int32_t>(GetU32(info + 8));
  const uint16_t planes = GetU16(info + 12);
  const uint16_t bits = GetU16(info + 14);
  const uint32_t compression = GetU32(info + 16);
  const uint64_t imageSize = GetU32(info + 20);
  const uint64_t coloursUsed = GetU32(info + 32);

  // Every size the headers state must lie within the data.
  if (fileSize > size) return nullptr;
  if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize) return nullptr;
  const uint64_t headersEnd = kFileHeaderSize + infoSize;
  if (pixelOffset < headersEnd || pixelOffset > size) return nullptr;
  // Any palette must fit between the headers and the pixels, at 4 bytes per entry.
  if (coloursUsed > (pixelOffset - headersEnd) / 4) return nullptr;
  if (imageSize > size - pixelOffset) return nullptr;
  if (planes != 1 || bits != kBitsPerPixel || compression != 0) return nullptr;
  // A negative height marks top-down rows; a height of zero or a width below 1 is refused.
  if (width < 1 || height == 0) return nullptr;

  const uint64_t rows = static_cast<uint64_t>(std::llabs(static_cast<long long>(height)));
  // At least 4 for any width of 1 or more, so the division below never divides by zero.
  const uint64_t rowBytes = RowBytes(static_cast<uint64_t>(width));
  // Checked before allocating: the pixel rows must fit in what follows the offset.
  if (rows > (size - pixelOffset) / rowBytes) return nullptr;
  // Rejects a height of INT32_MIN, whose absolute value, 2147483648, does not fit the picture's
  // size type.
  if (rows > INT32_MAX) return nullptr;

  auto image = std::make_unique<TThumbnailBitmap>(width, static_cast<int32_t>(rows));
  const bool bottomUp = height > 0;
  for (uint64_t r = 0; r < rows; ++r) {
    const uint8_t* source = data + pixelOffset + r * rowBytes;
    uint32_t* target = image->Row(static_cast<int32_t>(bottomUp ? rows - 1 - r : r));
    for (int32_t x = 0; x < width; ++x) target[x] = From555(GetU16(source + static_cast<size_t>(x) * 2));
  }
  return image;
}

} // namespace vel
