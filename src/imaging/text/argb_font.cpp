/*
 * Manages the single font of one font slot. Setting a system font drops any bitmap font, and
 * loading a bitmap font drops the system font, so at most one is held. DrawString and FaceName use
 * whichever font is present.
 */
#include "imaging/text/argb_font.h"

namespace vel {

TARGB8888Font::TARGB8888Font(TSystemFontCache& cache) : cache_(cache) {}

void TARGB8888Font::SetSystemFont(std::string_view face, uint8_t styleBits, int32_t aaLevel, bool centre) {
  SetSystemFontStyled(face, styleBits, aaLevel, ResetStyleBlock(), centre);
}

void TARGB8888Font::SetSystemFontStyled(std::string_view face, uint8_t styleBits, int32_t aaLevel,
                                        const TFontStyleBlock& block, bool centre) {
  bitmapFont_.reset();
  // Each call builds a new TSystemFont bound to the shared cache; the old one is destroyed here.
  systemFont_ = std::make_unique<TSystemFont>(cache_);
  systemFont_->Set(face, styleBits, aaLevel, block, centre);
}

bool TARGB8888Font::LoadBitmapFont(std::string_view name, TStream* horizontal, TStream* vertical) {
  if (!horizontal && !vertical) return false;
  auto font = std::make_unique<TBitmapFont>();
  // The new font is loaded completely before anything is replaced, so a refused font leaves the
  // slot as it was.
  if (!font->LoadFromStreams(horizontal, vertical)) return false;
  systemFont_.reset();
  bitmapFont_ = std::move(font);
  name_.assign(name);
  return true;
}

void TARGB8888Font::DrawString(TPixelStore& target, int32_t x, int32_t y, std::string_view text, int32_t cellWidth,
                               int32_t cellHeight, uint32_t colour, bool vertical, TTextExtent& extent) {
  // extent is cleared first, so an empty slot reports a zero size and draws nothing.
  extent = {};
  if (systemFont_) systemFont_->DrawText(target, x, y, text, cellWidth, cellHeight, colour, vertical, extent);
  else if (bitmapFont_) bitmapFont_->DrawText(target, x, y, text, cellWidth, cellHeight, colour, vertical, extent);
}

// name_ is set only by LoadBitmapFont; it is empty until a bitmap font has been loaded.
std::string TARGB8888Font::FaceName() const { return systemFont_ ? systemFont_->Face() : name_; }

} // namespace vel
