#pragma once
#include "imaging/image/argb_image.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vel::test {

// A w x h picture from pixel words listed row by row, top first.
TPixelStore Picture(int32_t width, int32_t height, std::initializer_list<uint32_t> pixels);
// A w x h picture of smooth gradients with some noise, like a photograph.
TPixelStore PhotoLike(int32_t width, int32_t height, bool withAlpha);

// PNG files written by libpng's simplified API: each layout takes the
// picture's channels it can hold (grey from the green channel).
enum class TPngLayout { Rgba, Rgb, Grey, GreyAlpha, PaletteWithTransparency };
std::vector<uint8_t> MakePng(const TPixelStore& picture, TPngLayout layout);

// A JPEG written by libjpeg, colour or grey (from the green channel), baseline
// or progressive.
std::vector<uint8_t> MakeJpeg(const TPixelStore& picture, bool grey, int quality = 95, bool progressive = false);

// A Windows BMP file around the given pixel data, stored as it is.
struct TBmpSpec {
  uint32_t infoSize = 40; // 12, 40, 52, 56, 108 or 124
  int32_t width = 0;
  int32_t height = 0; // negative: rows top-down
  uint16_t bits = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> masks{}; // red, green, blue(, alpha); after a 40-byte header or inside a larger one
  std::vector<uint32_t> palette{}; // 0x00RRGGBB; 3 bytes each after a 12-byte header
  uint32_t coloursUsed = 0;
  std::vector<uint8_t> pixels{};
};
std::vector<uint8_t> MakeBmp(const TBmpSpec& spec);

// Rows of samples (palette indexes or pixel words) packed as a BMP stores
// them: `bits` per sample, rows padded to 4 bytes, in the order given.
std::vector<uint8_t> PackRows(uint16_t bits, const std::vector<std::vector<uint32_t>>& rows);

} // namespace vel::test
