#include "base/saturate.h"
#include "imaging/image/argb_image.h"
#include "imaging/draw/draw_clipping.h"
#include "imaging/text/text_slots.h"

namespace vel {

namespace {

// Lead bytes of two-byte characters as the text walk counts them.
bool IsTextLeadByte(uint8_t b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0; }

TTextSlot* FindSlot(TTextSlots* slots, int32_t index) { return slots ? slots->Slot(index) : nullptr; }

} // namespace

void TARGB8888::DrawText(int32_t x, int32_t y, std::string_view text, int32_t cellWidth, int32_t cellHeight,
                         uint32_t colour, int32_t slot, bool vertical, TTextExtent& extent) {
  if (Empty()) return;
  extent = TTextExtent{};
  TTextSlots* slots = InstalledTextSlots();
  TTextSlot* font = FindSlot(slots, slot);
  TTextSlot* fallback = FindSlot(slots, 0);
  int64_t dx = 0, dy = 0;
  TTextExtent last;
  for (size_t i = 0; i < text.size();) {
    size_t length = IsTextLeadByte(uint8_t(text[i])) && i + 1 < text.size() ? 2 : 1;
    std::string_view character = text.substr(i, length);
    i += length;
    int32_t px = SaturateToInt32(x + dx), py = SaturateToInt32(y + dy);
    last = TTextExtent{};
    if (font) font->DrawString(*current_, px, py, character, cellWidth, cellHeight, colour, vertical, last);
    // A slot that cannot draw the character leaves it to slot 0 (not a second time to slot 0 itself).
    if (last.x == 0 && last.y == 0 && fallback && fallback != font) {
      last = TTextExtent{};
      fallback->DrawString(*current_, px, py, character, cellWidth, cellHeight, colour, vertical, last);
    }
    if (vertical) dy += last.y;
    else dx += last.x;
  }
  extent = vertical ? TTextExtent{last.x, SaturateToInt32(dy)} : TTextExtent{SaturateToInt32(dx), last.y};
}

} // namespace vel
