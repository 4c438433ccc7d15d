/*
 * Writes one part of the bitmap font layout from a TBitmapFontPartSpec. SetGlyph fills a glyph's
 * locator, advances and page pixels. WriteBitmapFontPart lays the tables at fixed offsets in a
 * 66634-byte header and appends the raw pages; two-byte values are little-endian.
 */
#include "support/bitmap_font_writer.h"

namespace vel::test {
namespace {

// Writes low byte then high byte into bytes that already exist; it does not grow the string.
void Put16(std::string& out, size_t at, uint16_t v) {
  out[at] = static_cast<char>(v & 255);
  out[at + 1] = static_cast<char>(v >> 8);
}

} // namespace

void TBitmapFontPartSpec::SetGlyph(int32_t index, uint8_t page, uint8_t cell, uint8_t advX, uint8_t advY,
                                   const std::vector<uint8_t>& pixels) {
  const auto i = static_cast<size_t>(index);
  // Page goes in the high byte and cell in the low byte: page 1, cell 0x23 gives 0x0123.
  locator[i] = static_cast<uint16_t>(page << 8 | cell);
  advanceX[i] = advX;
  advanceY[i] = advY;
  while (pages.size() <= page) pages.emplace_back(size_t(pageWidth) * pageHeight, 0);
  // A page is 16 cells wide, so cell 0x23 is column 3, row 2; with 4x4 glyphs its pixels start at
  // x 12, y 8.
  const size_t left = size_t(cell & 15) * glyphWidth;
  const size_t top = size_t(cell >> 4) * glyphHeight;
  for (size_t y = 0; y < glyphHeight; ++y)
    for (size_t x = 0; x < glyphWidth; ++x)
      pages[page][(top + y) * pageWidth + left + x] = pixels[y * glyphWidth + x];
}

std::string WriteBitmapFontPart(const TBitmapFontPartSpec& spec) {
  // The first 64 bytes stay zero. The 16384 two-byte locators end at 32832, and the two advance
  // tables end at 49216 and 65600. The 256 four-byte palette entries end at 66624, and the sizes,
  // page count and colour flag fill the last ten bytes.
  std::string out(66634, '\0');
  for (size_t i = 0; i < 16384; ++i) {
    Put16(out, 64 + 2 * i, spec.locator[i]);
    out[32832 + i] = static_cast<char>(spec.advanceX[i]);
    out[49216 + i] = static_cast<char>(spec.advanceY[i]);
  }
  for (size_t i = 0; i < 256; ++i) {
    // Each palette entry is its low 16 bits then its high 16 bits, four little-endian bytes in
    // all.
    Put16(out, 65600 + 4 * i, static_cast<uint16_t>(spec.palette[i] & 0xFFFF));
    Put16(out, 65602 + 4 * i, static_cast<uint16_t>(spec.palette[i] >> 16));
  }
  Put16(out, 66624, spec.glyphWidth);
  Put16(out, 66626, spec.glyphHeight);
  // A pageCount of -1 writes pages.size(); any other value is written as given, cut to one byte,
  // so a test can write a count that disagrees with the pages.
  out[66628] = static_cast<char>(spec.pageCount < 0 ? spec.pages.size() : size_t(spec.pageCount));
  Put16(out, 66629, spec.pageWidth);
  Put16(out, 66631, spec.pageHeight);
  out[66633] = static_cast<char>(spec.colourFlag);
  for (const auto& page : spec.pages) out.append(page.begin(), page.end());
  return out;
}

} // namespace vel::test
