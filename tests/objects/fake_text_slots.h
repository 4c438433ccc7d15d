#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "imaging/text/text_slots.h"

namespace vel::test {

struct TGlyphCall {
  int32_t slot, x, y;
  std::string text;
  int32_t cellWidth, cellHeight;
  uint32_t colour;
  bool vertical;
};

// Font slots whose glyphs are solid boxes in the text colour: a two-byte
// character is cellWidth wide, a single byte half of it, both cellHeight tall
// (vertical: advancing by the cell height). Every call is recorded.
class TBoxTextSlots : public TTextSlots {
public:
  TBoxTextSlots() {
    for (int32_t i = 0; i < 8; ++i) slots_.push_back(Box{this, i});
    InstallTextSlots(this);
  }
  ~TBoxTextSlots() override { InstallTextSlots(nullptr); }
  TTextSlot* Slot(int32_t index) override { return index >= 0 && index < 8 ? &slots_[size_t(index)] : nullptr; }

  std::vector<TGlyphCall> calls;

private:
  struct Box : TTextSlot {
    Box(TBoxTextSlots* o, int32_t i) : owner(o), index(i) {}
    void DrawString(TPixelStore& target, int32_t x, int32_t y, std::string_view text, int32_t cellWidth,
                    int32_t cellHeight, uint32_t colour, bool vertical, TTextExtent& extent) override {
      owner->calls.push_back({index, x, y, std::string(text), cellWidth, cellHeight, colour, vertical});
      int32_t w = text.size() == 2 ? cellWidth : cellWidth / 2;
      extent = vertical ? TTextExtent{cellWidth, text.size() == 2 ? cellHeight : cellHeight / 2}
                        : TTextExtent{w, cellHeight};
      for (int32_t py = std::max(y, 0); py < std::min(y + extent.y, target.height); ++py)
        for (int32_t px = std::max(x, 0); px < std::min(x + extent.x, target.width); ++px)
          target.Row(py)[px] = colour;
    }
    TBoxTextSlots* owner;
    int32_t index;
  };
  std::vector<Box> slots_;
};

} // namespace vel::test
