#pragma once
#include "base/font_settings.h"
#include "imaging/text/argb_font.h"
#include "imaging/text/glyph_cache.h"
#include "imaging/text/text_slots.h"
#include "platform/glyph_rasterizer.h"

#include <array>
#include <memory>

namespace vel {

// The eight text font slots and the glyph cache they share. Each slot starts
// as "ＭＳ ゴシック" with style bits 0 and anti-aliasing level 2; the settings
// set them up (TFontSlotTarget) and TARGB8888::DrawText draws with them
// (TTextSlots): they are installed as DrawText's slots when made and taken
// out again when freed. Main thread only.
class TFontSlots final : public TTextSlots, public TFontSlotTarget {
public:
  explicit TFontSlots(std::unique_ptr<TGlyphRasterizer> rasterizer = MakeFreeTypeRasterizer());
  ~TFontSlots() override;
  TFontSlots(const TFontSlots&) = delete;
  TFontSlots& operator=(const TFontSlots&) = delete;

  // The slot, or nullptr out of range.
  TARGB8888Font* Font(int32_t index);
  TSystemFontCache& Cache() { return cache_; }

  TTextSlot* Slot(int32_t index) override { return Font(index); }

  std::string FaceName(int slot) const override;
  bool HasBitmapFont(int slot) const override;
  // A font refused for its geometry leaves the slot as it was.
  void LoadBitmapFont(int slot, const std::string& name, std::unique_ptr<TMemoryStream> horizontal,
                      std::unique_ptr<TMemoryStream> vertical) override;
  void SetSystemFontStyled(int slot, const std::string& face, uint8_t styleBits, int32_t aaLevel,
                           const TFontStyleBlock& block, bool centre) override;

private:
  std::unique_ptr<TGlyphRasterizer> rasterizer_;
  TSystemFontCache cache_;
  std::array<std::unique_ptr<TARGB8888Font>, kFontSlotCount> fonts_;
};

} // namespace vel
