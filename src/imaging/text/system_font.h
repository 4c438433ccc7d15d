#pragma once
#include "base/font_settings.h"
#include "imaging/image/argb_image.h"
#include "imaging/text/glyph_cache.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// One plain white layer.
TFontStyleBlock ResetStyleBlock();

// Composes one glyph pixel of coverage g (1..255) in colour c into d.
uint32_t ComposeGlyphPixel(uint32_t d, uint32_t c, uint32_t g);

// A face drawn through the shared glyph cache in up to 16 layers (shadow,
// outline, the text itself), each in its own colour, offset and weight.
class TSystemFont {
public:
  // The cache is not owned and outlives the font.
  explicit TSystemFont(TSystemFontCache& cache);

  // A leading "@" of the face is dropped. Style bits 0 and 1 only tell glyphs
  // apart in the cache. centre moves narrow glyphs to the middle of their cell
  // in horizontal text.
  void Set(std::string_view face, uint8_t styleBits, int32_t aaLevel, const TFontStyleBlock& block, bool centre);

  // Draws a Shift-JIS string with its pen's top left at x, y; extent is the
  // width and height of what was drawn.
  void DrawText(TPixelStore& target, int32_t x, int32_t y, std::string_view text, int32_t cellWidth,
                int32_t cellHeight, uint32_t colour, bool vertical, TTextExtent& extent);

  const std::string& Face() const { return face_; }
  uint8_t StyleBits() const { return styleBits_; }
  const TFontStyleBlock& Style() const { return block_; }
  bool Centre() const { return centre_; }
  int32_t AntiAliasLevel() const { return aaLevel_; }

private:
  TGlyphExtent DrawCharacter(TPixelStore& target, int64_t x, int64_t y, uint32_t code, int32_t cellWidth,
                             int32_t cellHeight, uint32_t colour, bool vertical);
  const TGlyph& Glyph(uint32_t code, int32_t cellWidth, int32_t cellHeight, int32_t layer);

  TSystemFontCache& cache_;
  std::string face_;
  uint8_t styleBits_ = 0;
  TFontStyleBlock block_;
  bool centre_ = false;
  int32_t aaLevel_ = 4;
  int32_t advanceLayer_ = 0; // the topmost layer with a colour of its own; its glyph sets the advance
};

} // namespace vel
