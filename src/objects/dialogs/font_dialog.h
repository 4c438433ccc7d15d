#pragma once
#include "base/system_data.h"
#include "imaging/image/argb_image.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vel {

// The font settings dialog's rules, without a window: it edits one text font
// slot of a settings record. Every change is written to the slot at once and
// makes the fonts reload; Cancel writes the snapshot taken at Setup back.
class TFontDialogModel {
public:
  // The preview's size in pixels.
  static constexpr int32_t kPreviewWidth = 400;
  static constexpr int32_t kPreviewHeight = 64;

  TFontDialogModel(TSystemData& config, std::function<void()> reloadFonts);

  std::string caption;      // "フォント設定" by default
  std::string nameLabel;    // the labels over the face list and the quality list
  std::string qualityLabel;

  // A slot outside 0..7, an empty sample and non-positive sizes keep the
  // present values; the slot's name, style, colour and quality are copied
  // into the snapshot.
  void Setup(int32_t slot, std::string sample, int32_t cellHeight, int32_t cellWidth);

  int32_t Slot() const { return slot_; }
  const TFontSetting& Setting() const { return config_.Font[size_t(slot_)]; }
  const std::vector<TFontChoice>& Choices() const { return config_.FontChoices[size_t(slot_)]; }

  void SetName(std::string name);
  void SetQuality(int32_t quality);
  // Style bits: 1 bold, 2 shadow, 4 outline.
  void SetStyleBit(int32_t bit, bool on);
  // Colours in the chooser's order 0x00BBGGRR; the slot keeps 0xRRGGBB.
  uint32_t ChooserColour() const;
  void SetChooserColour(uint32_t bbggrr);

  // "キャンセル" (or the window closed otherwise).
  void Cancel();

  // The preview: opaque grey 0xFF888888 with each two-byte character of the
  // sample drawn in the slot's font at the cell size, at x = index * cell
  // width + 10 (those that start inside the preview), centred vertically, its
  // grey rising from 0 to 255 over the characters, in a one-pixel black frame.
  void DrawPreview(TARGB8888& preview) const;
  // The grey of character `index` of `count`: 255 when there is only one.
  static int32_t PreviewGrey(int32_t index, int32_t count);

private:
  void Changed();

  TSystemData& config_;
  std::function<void()> reloadFonts_;
  int32_t slot_ = 0;
  std::string sample_;
  int32_t cellWidth_ = 32;
  int32_t cellHeight_ = 32;
  TFontSetting snapshot_;
};

} // namespace vel
