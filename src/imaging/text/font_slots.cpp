/*
 * Builds the font slots over one rasteriser and one shared glyph cache, and passes the settings'
 * per-slot requests on to the matching TARGB8888Font. Slot numbers outside 0..kFontSlotCount-1 are
 * ignored or give an empty answer. Making the object installs it as DrawText's text slots; freeing
 * it removes it only while it is still the installed set.
 */
#include "imaging/text/font_slots.h"

#include "base/stream.h"
#include "platform/sjis.h"

namespace vel {

TFontSlots::TFontSlots(std::unique_ptr<TGlyphRasterizer> rasterizer)
    : rasterizer_(std::move(rasterizer)), cache_(*rasterizer_) {
  for (auto& font : fonts_) {
    font = std::make_unique<TARGB8888Font>(cache_);
    font->SetSystemFont(Sjis("ＭＳ ゴシック"), 0, 2, false);
  }
  InstallTextSlots(this);
}

TFontSlots::~TFontSlots() {
  // The check keeps a newer set installed after this one from being dropped when this one is
  // freed.
  if (InstalledTextSlots() == this) InstallTextSlots(nullptr);
}

TARGB8888Font* TFontSlots::Font(int32_t index) {
  if (index < 0 || index >= kFontSlotCount) return nullptr;
  return fonts_[static_cast<size_t>(index)].get();
}

std::string TFontSlots::FaceName(int slot) const {
  if (slot < 0 || slot >= kFontSlotCount) return {};
  return fonts_[static_cast<size_t>(slot)]->FaceName();
}

bool TFontSlots::HasBitmapFont(int slot) const {
  return slot >= 0 && slot < kFontSlotCount && fonts_[static_cast<size_t>(slot)]->BitmapFont() != nullptr;
}

void TFontSlots::LoadBitmapFont(int slot, const std::string& name, std::unique_ptr<TMemoryStream> horizontal,
                                std::unique_ptr<TMemoryStream> vertical) {
  // Both streams live only until this call returns.
  if (TARGB8888Font* font = Font(slot)) font->LoadBitmapFont(name, horizontal.get(), vertical.get());
}

void TFontSlots::SetSystemFontStyled(int slot, const std::string& face, uint8_t styleBits, int32_t aaLevel,
                                     const TFontStyleBlock& block, bool centre) {
  if (TARGB8888Font* font = Font(slot)) font->SetSystemFontStyled(face, styleBits, aaLevel, block, centre);
}

} // namespace vel
