#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vel {

class TStream;

// A small plain picture held by a save file: Width x Height pixels 0xAARRGGBB,
// rows from top to bottom. The engine's image class converts to and from it.
class TThumbnailBitmap {
public:
  TThumbnailBitmap() = default;
  // All pixels 0; a size below 1 in either direction gives an empty picture.
  TThumbnailBitmap(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }

  uint32_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const uint32_t* Row(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

  bool operator==(const TThumbnailBitmap&) const = default;

private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
};

// Writes the picture as a Windows BMP of 16 bits per pixel, 5-5-5 (bit 15
// unused), bottom-up rows padded to 4 bytes; each channel keeps its top 5 bits
// and alpha is dropped. Nothing is written for an empty picture.
void WriteBmp555(const TThumbnailBitmap& image, TStream& stream);

// Reads a 5-5-5 BMP of 16 bits per pixel (uncompressed, rows bottom-up or
// top-down) from `size` bytes; channels widen to 8 bits and alpha is 255.
// Nothing when the data is another kind of BMP or any header field disagrees
// with the data.
std::unique_ptr<TThumbnailBitmap> ReadBmp555(const uint8_t* data, size_t size);

} // namespace vel
