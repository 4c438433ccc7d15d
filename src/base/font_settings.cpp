/*
 * Turns the font list file and each slot's saved settings into font choices and loaded fonts.
 * ReadFontData parses "font[slot].list[entry]" lines into each slot's FontChoices and expands the
 * three system keywords into installed family names. ApplyFontSettings then corrects each
 * Font[i].Name against those choices and either gives the slot a bitmap font or sets it up as a
 * styled system font through FontStyleBlock and AntiAliasLevel. Choices must be read before they
 * are applied, since an empty choice list forces the default face.
 */
#include "base/font_settings.h"

#include "base/data_access.h"
#include "base/name_value_list.h"
#include "base/sjis_text.h"
#include "platform/fonts.h"
#include "platform/sjis.h"

#include <algorithm>
#include <optional>

namespace vel {
namespace {

// Strips leading and trailing bytes at or below the space code, so control characters go too; the
// unsigned cast keeps Shift-JIS bytes above 0x7F from counting as blanks.
std::string Trim(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Installed families fit for text: vertical variants and the old bitmap system
// faces are left out.
std::vector<std::string> SystemFamilies(TFontPitch pitch) {
  std::vector<std::string> families = InstalledFontFamilies(pitch);
  std::erase_if(families, [](const std::string& name) {
    if (!name.empty() && name.front() == '@') return true;
    for (const char* skipped : {"terminal", "system", "fixedsys", "small fonts"})
      if (SJISSameText(name, skipped)) return true;
    return false;
  });
  return families;
}

// Maps the stored choice to a level: 0 gives 1, 1 gives 2, 2 gives 4, and any other value falls
// back to 2.
int32_t AntiAliasLevel(int32_t choice) {
  switch (choice) {
  case 0: return 1;
  case 1: return 2;
  case 2: return 4;
  default: return 2;
  }
}

} // namespace

void ReadFontData(TSystemData& config, TStream* stream) {
  if (!stream) return;
  TNameValueList lines;
  lines.LoadFromStream(stream);
  std::optional<std::vector<std::string>> families[3]; // any, fixed, variable; listed once per read
  // Lists a pitch's families on first use only, so several keyword entries in one file cost one
  // query per pitch.
  auto installed = [&](TFontPitch pitch) -> const std::vector<std::string>& {
    auto& slot = families[static_cast<int>(pitch)];
    if (!slot) slot = SystemFamilies(pitch);
    return *slot;
  };
  for (int i = 0; i < kFontSlotCount; ++i) {
    auto& choices = config.FontChoices[static_cast<size_t>(i)];
    for (int entry = 0; entry < 32; ++entry) {
      const std::string key = "font[" + std::to_string(i) + "].list[" + std::to_string(entry) + "]";
      const std::string value = Trim(lines.Value(key));
      // A value that trims to empty is skipped, so the entry numbering may have gaps; lists are
      // appended to, never cleared.
      if (value.empty()) continue;
      std::optional<TFontPitch> pitch;
      if (value == "system") pitch = TFontPitch::Any;
      else if (value == "system_fix") pitch = TFontPitch::Fixed;
      else if (value == "system_pro") pitch = TFontPitch::Variable;
      // Any other value is a game font name, kept as written and flagged so ApplyFontSettings may
      // fall back to it.
      if (!pitch) {
        choices.push_back({value, true});
        continue;
      }
      for (const std::string& family : installed(*pitch)) choices.push_back({family, false});
    }
  }
}

TFontStyleBlock FontStyleBlock(int32_t style, int32_t styleColor) {
  TFontStyleBlock block;
  // Only the low 24 bits of StyleColor count; layer 15 is the text itself, white, weight 3 when
  // style bit 1 is set. Example: style 6 with colour 0x00123456 gives shadow layer 0 of 0x66123456
  // at (2, 2) and outline layers 2 to 5 of 0xFF123456 at one-pixel offsets; the other layers stay
  // zero.
  const uint32_t rgb = static_cast<uint32_t>(styleColor) & 0xFFFFFF;
  const uint8_t textWeight = (style & 1) ? 3 : 0;
  block.colour[15] = 0xFFFFFFFF;
  block.weight[15] = textWeight;
  if (style & 2) {
    block.colour[0] = 0x66000000 | rgb;
    block.x[0] = 2;
    block.y[0] = 2;
    block.weight[0] = textWeight;
    block.flags[0] = 1;
  }
  if (style & 4) {
    constexpr int16_t offsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    for (size_t k = 0; k < 4; ++k) {
      block.colour[2 + k] = 0xFF000000 | rgb;
      block.x[2 + k] = offsets[k][0];
      block.y[2 + k] = offsets[k][1];
      block.weight[2 + k] = 5;
      block.flags[2 + k] = 1;
    }
  }
  return block;
}

void ApplyFontSettings(TSystemData& config, TFontSlotTarget& slots) {
  const std::string& fallback = Sjis("ＭＳ ゴシック");
  for (int i = 0; i < kFontSlotCount; ++i) {
    TFontSetting& font = config.Font[static_cast<size_t>(i)];
    const auto& choices = config.FontChoices[static_cast<size_t>(i)];
    std::string name = Trim(font.Name);
    if (choices.empty()) {
      name = fallback;
    } else if (std::none_of(choices.begin(), choices.end(),
                            [&](const TFontChoice& c) { return SJISSameText(c.name, name); })) {
      // A name not among the choices gives way to the first choice when that is a
      // game font, else to the default face.
      name = choices.front().gameFont ? choices.front().name : fallback;
    }
    font.Name = name;

    bool systemFont = false;
    // A name other than the slot's current one tries the bitmap files first. A name the slot
    // already holds is not reloaded and is set up as a system font again only when the slot has no
    // bitmap font, so style and anti-aliasing changes still reach it.
    if (!SJISSameText(name, slots.FaceName(i))) {
      auto horizontal = OpenDataStreamLogged("system\\font\\" + name + ".of");
      auto vertical = OpenDataStreamLogged("system\\font\\@" + name + ".of");
      if (horizontal || vertical) slots.LoadBitmapFont(i, name, std::move(horizontal), std::move(vertical));
      else systemFont = true;
    } else {
      systemFont = !slots.HasBitmapFont(i);
    }
    if (systemFont)
      slots.SetSystemFontStyled(i, name, 0, AntiAliasLevel(font.AA), FontStyleBlock(font.Style, font.StyleColor),
                                false);
  }
}

} // namespace vel
