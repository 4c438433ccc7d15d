// Loads bitmap fonts whose geometry, glyph locators and pages come from the
// input and draws text with them both ways, native and scaled. The input is
// compact so that short inputs reach past the 66634-byte header:
//   u8 parts (bit 0 horizontal, bit 1 vertical), the header's last 10 bytes
//   (glyph width, height, page count, page width, height, colour flag),
//   u8 n, n x (u16 index, u16 locator, u8 x advance, u8 y advance),
//   u8 cell width, u8 cell height, u32 colour, i8 x, i8 y, u8 length, text,
//   then the page bytes (shared by both parts, cut short as the input is).
#include "base/stream.h"
#include "imaging/text/bitmap_font.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t U8() { return at < size ? data[at++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReader in{data, size};
  const uint8_t parts = in.U8();
  std::vector<uint8_t> part(vel::kBitmapFontHeaderSize, 0);
  for (size_t i = 66624; i < 66634; ++i) part[i] = in.U8();
  for (uint32_t i = 0; i < 256; ++i) { // a palette with every opacity
    const uint32_t c = i * 0x01010101u ^ 0x00FF00FFu;
    for (size_t b = 0; b < 4; ++b) part[65600 + 4 * i + b] = static_cast<uint8_t>(c >> (8 * b));
  }
  const uint8_t entries = in.U8();
  for (uint8_t e = 0; e < entries; ++e) {
    const size_t index = in.U16() % vel::kBitmapFontGlyphs;
    const uint16_t locator = in.U16();
    part[64 + 2 * index] = static_cast<uint8_t>(locator);
    part[65 + 2 * index] = static_cast<uint8_t>(locator >> 8);
    part[32832 + index] = in.U8();
    part[49216 + index] = in.U8();
  }
  const int32_t cellWidth = in.U8();
  const int32_t cellHeight = in.U8();
  const uint32_t colour = uint32_t(in.U16()) | uint32_t(in.U16()) << 16;
  const int32_t x = static_cast<int8_t>(in.U8());
  const int32_t y = static_cast<int8_t>(in.U8());
  std::string text;
  for (uint8_t n = in.U8(); n > 0; --n) text.push_back(static_cast<char>(in.U8()));
  if (in.at < size) part.insert(part.end(), data + in.at, data + size);

  vel::TMemoryStream hStream(part.data(), part.size());
  vel::TMemoryStream vStream(part.data(), part.size());
  vel::TBitmapFont font;
  const bool loaded = font.LoadFromStreams(parts & 1 ? &hStream : nullptr, parts & 2 ? &vStream : nullptr);
  if (!loaded && (!font.Horizontal().pages.empty() || !font.Vertical().pages.empty())) std::abort();

  vel::TPixelStore target(48, 40);
  for (bool vertical : {false, true}) {
    const auto& p = vertical ? font.Vertical() : font.Horizontal();
    for (auto [w, h] : {std::pair{int32_t(p.header.glyphWidth), int32_t(p.header.glyphHeight)},
                        std::pair{cellWidth, cellHeight}}) {
      vel::TTextExtent extent{1, 1};
      font.DrawText(target, x, y, text, w, h, colour, vertical, extent);
      if (p.pages.empty() && (extent.x != 0 || extent.y != 0)) std::abort();
    }
  }
  return 0;
}
