#pragma once
#include "imaging/text/bitmap_font.h"
#include "imaging/text/system_font.h"
#include "imaging/text/text_slots.h"

#include <memory>
#include <string>

namespace vel {

class TStream;

// One font slot: a system font drawn through the shared glyph cache, or a
// game's bitmap font; empty until set up.
class TARGB8888Font final : public TTextSlot {
public:
  // The cache is not owned and outlives the slot.
  explicit TARGB8888Font(TSystemFontCache& cache);

  // Replaces the slot's font by a system font with one plain layer.
  void SetSystemFont(std::string_view face, uint8_t styleBits, int32_t aaLevel, bool centre);
  // Replaces the slot's font by a system font drawn in the given layers.
  void SetSystemFontStyled(std::string_view face, uint8_t styleBits, int32_t aaLevel, const TFontStyleBlock& block,
                           bool centre);
  // Replaces the slot's font by the bitmap font read from the streams (either
  // may be null; the caller keeps them). False, with the slot unchanged, when
  // both are null or the font is refused.
  bool LoadBitmapFont(std::string_view name, TStream* horizontal, TStream* vertical);

  void DrawString(TPixelStore& target, int32_t x, int32_t y, std::string_view text, int32_t cellWidth,
                  int32_t cellHeight, uint32_t colour, bool vertical, TTextExtent& extent) override;

  // The system font's face or the bitmap font's name.
  std::string FaceName() const;
  const TSystemFont* SystemFont() const { return systemFont_.get(); }
  const TBitmapFont* BitmapFont() const { return bitmapFont_.get(); }

private:
  TSystemFontCache& cache_;
  std::unique_ptr<TSystemFont> systemFont_;
  std::unique_ptr<TBitmapFont> bitmapFont_;
  std::string name_;
};

} // namespace vel
