/*
 * Edits one font slot of a settings record live. Each setter writes straight into
 * config_.Font[slot_] and then calls the reload callback. Setup picks the slot, sample text and
 * cell size, and snapshots the slot. Cancel copies that snapshot's fields back. DrawPreview
 * renders the sample into an image for the dialog.
 */
#include "objects/dialogs/font_dialog.h"

#include "base/sjis_text.h"
#include "platform/sjis.h"

namespace vel {

TFontDialogModel::TFontDialogModel(TSystemData& config, std::function<void()> reloadFonts)
    : caption(Sjis("フォント設定")), nameLabel(Sjis("フォント")), qualityLabel(Sjis("品質")), config_(config),
      reloadFonts_(std::move(reloadFonts)) {
  // Snapshots slot 0, so a Cancel before any Setup still has values to restore.
  snapshot_ = Setting();
}

void TFontDialogModel::Setup(int32_t slot, std::string sample, int32_t cellHeight, int32_t cellWidth) {
  // An out-of-range slot keeps the previous one, which keeps every later config_.Font index in
  // range.
  if (slot >= 0 && slot < kFontSlotCount) slot_ = slot;
  if (!sample.empty()) sample_ = std::move(sample);
  if (cellHeight > 0) cellHeight_ = cellHeight;
  if (cellWidth > 0) cellWidth_ = cellWidth;
  snapshot_ = Setting();
}

void TFontDialogModel::Changed() {
  // An empty callback is allowed; changes are then only stored.
  if (reloadFonts_) reloadFonts_();
}

void TFontDialogModel::SetName(std::string name) {
  config_.Font[size_t(slot_)].Name = std::move(name);
  Changed();
}

void TFontDialogModel::SetQuality(int32_t quality) {
  config_.Font[size_t(slot_)].AA = quality;
  Changed();
}

void TFontDialogModel::SetStyleBit(int32_t bit, bool on) {
  int32_t& style = config_.Font[size_t(slot_)].Style;
  // Sets or clears only the given bits: style 5 with bit 4 turned off becomes 1.
  style = on ? style | bit : style & ~bit;
  Changed();
}

// Swaps the red and blue bytes and masks off the top byte, so a slot colour 0x112233 reads as
// 0x332211.
uint32_t TFontDialogModel::ChooserColour() const { return SwapRedBlue(uint32_t(Setting().StyleColor)) & 0xFFFFFF; }

void TFontDialogModel::SetChooserColour(uint32_t bbggrr) {
  config_.Font[size_t(slot_)].StyleColor = int32_t(SwapRedBlue(bbggrr) & 0xFFFFFF);
  Changed();
}

void TFontDialogModel::Cancel() {
  TFontSetting& setting = config_.Font[size_t(slot_)];
  setting.Name = snapshot_.Name;
  setting.Style = snapshot_.Style;
  setting.StyleColor = snapshot_.StyleColor;
  setting.AA = snapshot_.AA;
  Changed();
}

int32_t TFontDialogModel::PreviewGrey(int32_t index, int32_t count) {
  // Spreads the greys evenly: four characters get 0, 85, 170 and 255. A count of one gives 255
  // instead of dividing by zero.
  return count <= 1 ? 255 : index * 255 / (count - 1);
}

void TFontDialogModel::DrawPreview(TARGB8888& preview) const {
  preview.SetSize(kPreviewWidth, kPreviewHeight);
  preview.FillRect(0, 0, kPreviewWidth, kPreviewHeight, 0xFF888888);
  std::vector<std::string> characters;
  // Single-byte characters in the sample are skipped and take no cell.
  for (size_t i = 0; i < sample_.size(); i += SJISCharSize(sample_, i))
    if (SJISCharSize(sample_, i) == 2) characters.push_back(sample_.substr(i, 2));
  const int32_t count = static_cast<int32_t>(characters.size());
  const int32_t y = (kPreviewHeight - cellHeight_) / 2;
  for (int32_t i = 0; i < count; ++i) {
    // Computed in 64 bits so that index times a large cell width cannot overflow before the bound
    // check.
    const int64_t x = int64_t{i} * cellWidth_ + 10;
    if (x >= kPreviewWidth) break;
    const uint32_t grey = uint32_t(PreviewGrey(i, count));
    TTextExtent extent;
    preview.DrawText(int32_t(x), y, characters[size_t(i)], cellWidth_, cellHeight_,
                     0xFF000000 | grey << 16 | grey << 8 | grey, slot_, false, extent);
  }
  // The frame is drawn after the text, so characters never cover it.
  preview.FillRect(0, 0, kPreviewWidth, 1, 0xFF000000);
  preview.FillRect(0, kPreviewHeight - 1, kPreviewWidth, kPreviewHeight, 0xFF000000);
  preview.FillRect(0, 0, 1, kPreviewHeight, 0xFF000000);
  preview.FillRect(kPreviewWidth - 1, 0, kPreviewWidth, kPreviewHeight, 0xFF000000);
}

} // namespace vel
