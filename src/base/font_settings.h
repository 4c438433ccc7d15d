#pragma once
#include "base/stream.h"
#include "base/system_data.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vel {

// The drawing layers of a system font, drawn 0..15 in order.
struct TFontStyleBlock {
  std::array<uint32_t, 16> colour{}; // 0xAARRGGBB
  std::array<int16_t, 16> x{};
  std::array<int16_t, 16> y{};
  std::array<uint8_t, 16> weight{};
  std::array<uint8_t, 16> flags{}; // bit 0: keep the layer's RGB, take only the opacity from the text colour
};

// The eight text font slots as the settings drive them; the font unit serves it.
class TFontSlotTarget {
public:
  virtual ~TFontSlotTarget() = default;
  // The face or bitmap font name the slot holds now.
  virtual std::string FaceName(int slot) const = 0;
  virtual bool HasBitmapFont(int slot) const = 0;
  // Either stream may be absent, not both.
  virtual void LoadBitmapFont(int slot, const std::string& name, std::unique_ptr<TMemoryStream> horizontal,
                              std::unique_ptr<TMemoryStream> vertical) = 0;
  // centre moves narrow glyphs to the middle of their cell in horizontal text.
  virtual void SetSystemFontStyled(int slot, const std::string& face, uint8_t styleBits, int32_t aaLevel,
                                   const TFontStyleBlock& block, bool centre) = 0;
};

// Fills the font choices of the slots from "system\font\fontdata.dat" (keys
// "font[slot].list[entry]"), appending to the lists already there: "system",
// "system_fix" and "system_pro" add every, the fixed-pitch or the variable-pitch
// installed Japanese family; any other value is a game font. Nothing when the
// stream is absent.
void ReadFontData(TSystemData& config, TStream* stream);

// The style block of a system font for Font[i].Style bits and StyleColor.
TFontStyleBlock FontStyleBlock(int32_t style, int32_t styleColor);

// Checks each slot's Font[i].Name against its choices (a name not among them is
// replaced) and sets the slot up: a game font from "system\font\" + name + ".of"
// (and "@" + name for vertical text) when either file exists, else a system
// font with the slot's anti-aliasing and style.
void ApplyFontSettings(TSystemData& config, TFontSlotTarget& slots);

} // namespace vel
