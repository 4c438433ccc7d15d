#pragma once
#include "imaging/image/argb_image.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vel {

class TStream;

inline constexpr int32_t kBitmapFontGlyphs = 16384;
inline constexpr int32_t kBitmapFontHeaderSize = 66634;

// The header of one part of a ".of" bitmap font (little-endian on file).
struct BitmapFontHeader {
  std::array<uint16_t, kBitmapFontGlyphs> locator{}; // page shl 8 or cell; 0 = no glyph
  std::array<uint8_t, kBitmapFontGlyphs> advanceX{}; // in 1/128 of the glyph width
  std::array<uint8_t, kBitmapFontGlyphs> advanceY{}; // in 1/128 of the glyph height
  std::array<uint32_t, 256> palette{};               // 0xAARRGGBB by page value
  uint16_t glyphWidth = 0;
  uint16_t glyphHeight = 0;
  uint8_t pageCount = 0;
  uint16_t pageWidth = 0;
  uint16_t pageHeight = 0;
  uint8_t colourFlag = 0; // 0: palette tinted by the text colour; other: text colour added
};

// The glyph index of a character code: 0..0xFF as they are, 0x8100..0x9FFF
// from 0x100, 0xE000..0xFFFF from 0x2000, anything else 0.
int32_t BitmapFontGlyphIndex(uint32_t code);

// A game's own font: a horizontal and a vertical part, each a header and its
// pages of 8-bit palette indexes (0 transparent), 16 glyph cells to a row.
class TBitmapFont {
public:
  struct TPart {
    BitmapFontHeader header;
    std::vector<std::vector<uint8_t>> pages; // pageWidth x pageHeight bytes each
  };

  // Reads the parts from their streams (either may be null) at their present
  // positions. False, with both parts left empty, when a stream is too short
  // for its header and pages or a glyph cell of a page lies outside the page.
  bool LoadFromStreams(TStream* horizontal, TStream* vertical);

  // Draws a Shift-JIS string with the vertical part for vertical text, the
  // horizontal part otherwise; extent is what was drawn, (0, 0) when that part
  // has no pages.
  void DrawText(TPixelStore& target, int32_t x, int32_t y, std::string_view text, int32_t cellWidth,
                int32_t cellHeight, uint32_t colour, bool vertical, TTextExtent& extent) const;

  const TPart& Horizontal() const { return horizontal_; }
  const TPart& Vertical() const { return vertical_; }

private:
  TPart horizontal_;
  TPart vertical_;
};

} // namespace vel
