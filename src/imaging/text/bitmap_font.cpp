/*
 * Reads and draws bitmap fonts. Each direction has its own part: a fixed-layout little-endian
 * header of glyph locators, advances, a 256-entry palette and sizes, followed by pageCount pages
 * with one palette index per byte. Drawing splits the text into single-byte and two-byte codes and
 * maps each to a glyph slot. It tints the palette by the text colour and blends each non-zero
 * glyph byte into the target, scaling by nearest neighbour when the cell size differs from the
 * glyph's. The extent sums the advances along the direction and keeps the last glyph's advance
 * across it.
 */
#include "imaging/text/bitmap_font.h"

#include "base/saturate.h"
#include "base/stream.h"
#include "imaging/text/glyph_pixels.h"

#include <algorithm>
#include <cstdint>

namespace vel {
namespace {

uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 255u; }

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads fixed offsets in the kBitmapFontHeaderSize bytes LoadPart read: locators from byte 64, two
// bytes each, then the advanceX and advanceY tables, then 256 four-byte palette entries, then the
// glyph size, page count, page size and colour flag.
void ParseHeader(const uint8_t* bytes, BitmapFontHeader& header) {
  for (int32_t i = 0; i < kBitmapFontGlyphs; ++i) {
    header.locator[size_t(i)] = U16(bytes + 64 + 2 * i);
    header.advanceX[size_t(i)] = bytes[32832 + i];
    header.advanceY[size_t(i)] = bytes[49216 + i];
  }
  for (size_t i = 0; i < 256; ++i) header.palette[i] = U32(bytes + 65600 + 4 * i);
  header.glyphWidth = U16(bytes + 66624);
  header.glyphHeight = U16(bytes + 66626);
  header.pageCount = bytes[66628];
  header.pageWidth = U16(bytes + 66629);
  header.pageHeight = U16(bytes + 66631);
  header.colourFlag = bytes[66633];
}

// Every glyph on an existing page must lie inside that page.
bool CellsInsidePages(const BitmapFontHeader& header) {
  // A locator's high byte is its page and its low byte a cell in a 16 x 16 grid, column in the low
  // nibble. Locator 0 means no glyph. Example: cell 0x23 with 12 x 16 glyphs needs (3 + 1) * 12 =
  // 48 within pageWidth and (2 + 1) * 16 = 48 within pageHeight.
  for (uint16_t locator : header.locator) {
    if (locator == 0 || (locator >> 8) >= header.pageCount) continue;
    const uint32_t cell = locator & 255u;
    if (((cell & 15u) + 1) * header.glyphWidth > header.pageWidth) return false;
    if (((cell >> 4) + 1) * header.glyphHeight > header.pageHeight) return false;
  }
  return true;
}

bool LoadPart(TStream& stream, TBitmapFont::TPart& part) {
  std::vector<uint8_t> bytes(kBitmapFontHeaderSize);
  if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  ParseHeader(bytes.data(), part.header);
  const BitmapFontHeader& h = part.header;
  // In 64 bits the product is at most 65535 * 65535 * 255, so it cannot overflow; it is checked
  // against the bytes left before any page is allocated.
  const uint64_t pageBytes = uint64_t(h.pageWidth) * h.pageHeight;
  const int64_t remaining = stream.Remaining();
  if (remaining < 0 || pageBytes * h.pageCount > uint64_t(remaining)) return false;
  if (!CellsInsidePages(h)) return false;
  part.pages.resize(h.pageCount);
  for (auto& page : part.pages) {
    page.resize(pageBytes);
    if (stream.Read(page.data(), page.size()) != page.size()) return false;
  }
  return true;
}

// The palette after the text colour: R = min(palette + A, 255), then R * M shr 8.
std::array<uint32_t, 256> TintPalette(const BitmapFontHeader& header, uint32_t colour) {
  const uint32_t add = header.colourFlag ? colour & 0xFFFFFFu : 0;
  const uint32_t mul = header.colourFlag ? colour | 0xFFFFFFu : colour;
  std::array<uint32_t, 256> tinted{};
  for (size_t v = 1; v < 256; ++v) {
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t sum = std::min(Channel(header.palette[v], shift) + Channel(add, shift), 255u);
      r |= (sum * Channel(mul, shift) >> 8) << shift;
    }
    tinted[v] = r;
  }
  return tinted;
}

// Onto a fully transparent pixel the tinted value is stored as it is, alpha included; otherwise
// its opaque form is mixed in, with r >> 25 (alpha halved, 0..127) as the weight.
uint32_t ComposeBitmapPixel(uint32_t d, uint32_t r) {
  if ((d >> 24) == 0) return r;
  return MixPixel(d, r | 0xFF000000u, r >> 25);
}

// Draws a w x h block of the destination at (x, y), cut to the target; the
// source value of destination pixel (i, j) comes from `sample`.
template <typename Sample>
void DrawBlock(TPixelStore& target, int64_t x, int64_t y, int64_t w, int64_t h,
               const std::array<uint32_t, 256>& tinted, Sample sample) {
  // Bounds are in the block's own coordinates, cut to the target; 64-bit so that a pen far off the
  // target cannot overflow. Example: x -3, w 8, target width 100 gives columns 3..7, drawn at
  // 0..4.
  const int64_t left = std::max<int64_t>(0, -x);
  const int64_t top = std::max<int64_t>(0, -y);
  const int64_t right = std::min<int64_t>(w, target.width - x);
  const int64_t bottom = std::min<int64_t>(h, target.height - y);
  if (left >= right || top >= bottom) return;
  for (int64_t j = top; j < bottom; ++j) {
    uint32_t* dst = target.Row(static_cast<int32_t>(y + j)) + (x + left);
    for (int64_t i = left; i < right; ++i, ++dst) {
      const uint8_t v = sample(i, j);
      // A zero byte is transparent and leaves the pixel as it was.
      if (v) *dst = ComposeBitmapPixel(*dst, tinted[v]);
    }
  }
}

} // namespace

// Single bytes keep their value; 0x8100..0x9FFF map from slot 0x100 and 0xE000..0xFFFF from slot
// 0x2000; anything else, such as 0x80xx, maps to slot 0. Example: 0x8140 maps to 0x140.
int32_t BitmapFontGlyphIndex(uint32_t code) {
  if (code <= 0xFF) return static_cast<int32_t>(code);
  if (code >= 0x8100 && code <= 0x9FFF) return static_cast<int32_t>(code - 0x8100 + 0x100);
  if (code >= 0xE000 && code <= 0xFFFF) return static_cast<int32_t>(code - 0xE000 + 0x2000);
  return 0;
}

// Both parts are cleared first, and a failure in either clears both, so a font loads whole or not
// at all. A null stream leaves its part empty, and text drawn in that direction gives nothing and
// a zero extent.
bool TBitmapFont::LoadFromStreams(TStream* horizontal, TStream* vertical) {
  horizontal_ = {};
  vertical_ = {};
  const bool loaded = (!horizontal || LoadPart(*horizontal, horizontal_)) && (!vertical || LoadPart(*vertical, vertical_));
  if (!loaded) {
    horizontal_ = {};
    vertical_ = {};
  }
  return loaded;
}

void TBitmapFont::DrawText(TPixelStore& target, int32_t x, int32_t y, std::string_view text, int32_t cellWidth,
                           int32_t cellHeight, uint32_t colour, bool vertical, TTextExtent& extent) const {
  extent = {};
  const TPart& part = vertical ? vertical_ : horizontal_;
  if (part.pages.empty()) return;
  const BitmapFontHeader& h = part.header;
  // When the cell size matches the glyph size, the glyph bytes are copied one for one, without
  // scaling.
  const bool native = cellWidth == h.glyphWidth && cellHeight == h.glyphHeight;
  // Invisible text and cells without pixels only advance.
  const bool visible = (colour >> 24) != 0 && h.glyphWidth > 0 && h.glyphHeight > 0;
  const std::array<uint32_t, 256> tinted = TintPalette(h, colour);

  int64_t penX = x;
  int64_t penY = y;
  int64_t sumX = 0, sumY = 0, lastX = 0, lastY = 0;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    uint32_t code = lead;
    // Lead bytes 0x80..0x9F and 0xE0..0xFF start a two-byte code only when another byte follows; a
    // final lead byte stands alone.
    if (((lead >= 0x80 && lead <= 0x9F) || lead >= 0xE0) && i + 1 < text.size()) {
      code = uint32_t(lead) << 8 | static_cast<uint8_t>(text[i + 1]);
      i += 2;
    } else {
      ++i;
    }
    const auto index = static_cast<size_t>(BitmapFontGlyphIndex(code));
    const uint16_t locator = h.locator[index];
    int64_t advanceX = 0;
    int64_t advanceY = 0;
    if (locator != 0) {
      // Advances are in 1/128 of the cell: cellWidth 24 with advanceX 64 moves the pen 12. A slot
      // with locator 0 does not move the pen.
      advanceX = int64_t(cellWidth) * h.advanceX[index] / 128;
      advanceY = int64_t(cellHeight) * h.advanceY[index] / 128;
    }
    const size_t page = locator >> 8;
    // Spaces (0x20 and 0x8140) and glyphs on pages that were not loaded move the pen without
    // drawing.
    if (locator != 0 && visible && code != 0x20 && code != 0x8140 && page < part.pages.size()) {
      // The cell starts at grid row (locator & 255) >> 4, times glyphHeight rows of pageWidth
      // bytes, plus column locator & 15 times glyphWidth; CellsInsidePages keeps it inside its
      // page.
      const uint8_t* cell = part.pages[page].data() + size_t((locator & 255u) >> 4) * h.glyphHeight * h.pageWidth +
                            size_t(locator & 15u) * h.glyphWidth;
      const size_t pitch = h.pageWidth;
      if (native) {
        DrawBlock(target, penX, penY, h.glyphWidth, h.glyphHeight, tinted,
                  [&](int64_t gx, int64_t gy) { return cell[size_t(gy) * pitch + size_t(gx)]; });
      } else if (cellWidth >= 2 && cellHeight >= 1) {
        // Nearest neighbour in 10-bit fixed point; columns go in pairs.
        const int64_t stepX = (int64_t(h.glyphWidth) << 10) / cellWidth;
        // Example: a 16-wide glyph in a 24-wide cell gives stepX 16384 / 24 = 682, and dx 23 reads
        // column 23 * 682 >> 10 = 15.
        const int64_t stepY = (int64_t(h.glyphHeight) << 10) / cellHeight;
        // cellWidth & ~1 drops an odd last column, so cell width 25 draws 24; cells narrower than
        // 2 draw nothing.
        DrawBlock(target, penX, penY, cellWidth & ~1, cellHeight, tinted, [&](int64_t dx, int64_t dy) {
          return cell[size_t((dy * stepY) >> 10) * pitch + size_t((dx * stepX) >> 10)];
        });
      }
    }
    // Along the direction the advances add up; across it only the last glyph's advance is kept.
    if (vertical) {
      penY += advanceY;
      sumY += advanceY;
      lastX = advanceX;
    } else {
      penX += advanceX;
      sumX += advanceX;
      lastY = advanceY;
    }
  }
  // The 64-bit sums are saturated to int32, since long text or large cells can go past its range.
  extent = vertical ? TTextExtent{SaturateToInt32(lastX), SaturateToInt32(sumY)}
                    : TTextExtent{SaturateToInt32(sumX), SaturateToInt32(lastY)};
}

} // namespace vel
