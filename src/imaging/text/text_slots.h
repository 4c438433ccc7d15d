#pragma once
#include <cstdint>
#include <string_view>

#include "imaging/image/argb_image.h"

namespace vel {

// One font slot as TARGB8888::DrawText uses it: draws text into a pixel store
// with the pen's top left at x, y and sets extent to what it drew ((0, 0) when
// it could not draw anything).
class TTextSlot {
public:
  virtual ~TTextSlot() = default;
  virtual void DrawString(TPixelStore& target, int32_t x, int32_t y, std::string_view text, int32_t cellWidth,
                          int32_t cellHeight, uint32_t colour, bool vertical, TTextExtent& extent) = 0;
};

// The eight slots DrawText draws with. The font unit installs its slots; tests
// install fakes. Without slots (or for a slot number out of range) nothing is drawn.
class TTextSlots {
public:
  virtual ~TTextSlots() = default;
  virtual TTextSlot* Slot(int32_t index) = 0;
};

void InstallTextSlots(TTextSlots* slots);
TTextSlots* InstalledTextSlots();

} // namespace vel
