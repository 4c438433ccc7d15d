#pragma once
// Glyphs as solid boxes for the message fuzz targets: a two-byte character is
// the cell wide, a single byte half of it, both at most 64 pixels on a side.
// Also the consistency check of a message layout both targets run.
#include "imaging/text/text_slots.h"
#include "objects/messages/message_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace vel::fuzz {

class TBoxSlot : public TTextSlot {
public:
  void DrawString(TPixelStore& target, int32_t x, int32_t y, std::string_view text, int32_t cellWidth,
                  int32_t cellHeight, uint32_t colour, bool vertical, TTextExtent& extent) override {
    int32_t w = std::clamp(text.size() == 2 ? cellWidth : cellWidth / 2, 0, 64);
    int32_t h = std::clamp(cellHeight, 0, 64);
    extent = vertical ? TTextExtent{h, w} : TTextExtent{w, h};
    int64_t x2 = std::min<int64_t>(int64_t(x) + extent.x, target.width);
    int64_t y2 = std::min<int64_t>(int64_t(y) + extent.y, target.height);
    for (int64_t py = std::max(y, 0); py < y2; ++py)
      for (int64_t px = std::max(x, 0); px < x2; ++px) target.Row(int32_t(py))[px] = colour;
  }
};

class TBoxSlots : public TTextSlots {
public:
  TBoxSlots() { InstallTextSlots(this); }
  TTextSlot* Slot(int32_t index) override { return index >= 0 && index < 8 ? &slot_ : nullptr; }

private:
  TBoxSlot slot_;
};

// Read positions inside their texts, a known typing state, and the dirty
// rectangle inside the text area.
inline void CheckLayout(const TMessageLayout& layout) {
  const TMessageLayoutValues& v = layout.Values();
  if (v.pendingRead > v.pending.size() || v.insertedRead > v.inserted.size()) std::abort();
  if (v.state < kTypingIdle || v.state > kTypingPageWait) std::abort();
  if (!layout.DirtyEmpty()) {
    const TLayoutRect& d = layout.Dirty();
    if (d.left < 0 || d.top < 0 || d.right > v.area.right - v.area.left || d.bottom > v.area.bottom - v.area.top)
      std::abort();
  }
}

} // namespace vel::fuzz
