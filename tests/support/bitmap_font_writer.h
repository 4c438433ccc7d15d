#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vel::test {

// One part of a ".of" bitmap font as a test wants it on file.
struct TBitmapFontPartSpec {
  uint16_t glyphWidth = 4;
  uint16_t glyphHeight = 4;
  uint16_t pageWidth = 64;
  uint16_t pageHeight = 64;
  uint8_t colourFlag = 0;
  int32_t pageCount = -1; // the count written; -1: pages.size()
  std::vector<std::vector<uint8_t>> pages; // pageWidth x pageHeight bytes each
  std::array<uint16_t, 16384> locator{};
  std::array<uint8_t, 16384> advanceX{};
  std::array<uint8_t, 16384> advanceY{};
  std::array<uint32_t, 256> palette{};

  // Places glyph `index` in cell `cell` of page `page` with the given advances
  // (1/128 of the glyph size) and fills that cell's pixels with `pixels`
  // (glyphWidth x glyphHeight, row by row), adding pages as needed.
  void SetGlyph(int32_t index, uint8_t page, uint8_t cell, uint8_t advX, uint8_t advY,
                const std::vector<uint8_t>& pixels);
};

// The bytes of a part: the 66634-byte header, then its pages.
std::string WriteBitmapFontPart(const TBitmapFontPartSpec& spec);

} // namespace vel::test
