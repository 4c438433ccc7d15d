/*
 * Adapts the graphic object to the interpreter's screen interface, and redraws the game scene for
 * screens opened over it.
 */
#include "shell/engine_graphic.h"

#include "script/interpreter/vel_script.h"

#include <algorithm>

namespace vel {

TThumbnailBitmap TEngineGraphic::MakeThumbnail(int32_t width, int32_t height) {
  const TPixelStore picture = graphic_.MakeThumbnail(width, height);
  // An empty picture gives an empty thumbnail.
  if (picture.pixels.empty()) return {};
  TThumbnailBitmap thumbnail(picture.width, picture.height);
  for (int32_t y = 0; y < picture.height; ++y) {
    std::copy_n(picture.Row(y), picture.width, thumbnail.Row(y));
  }
  return thumbnail;
}

void RedrawGameScene(TVelScript& game, TEngineGraphic& graphic) {
  constexpr int32_t kWholeFrame = 65535;
  // The draw list is cleared before and after the redraw, and the whole screen is invalidated, so
  // only this redraw reaches the display and nothing stays queued.
  graphic.Graphic().DrawList().Reset();
  graphic.Graphic().InvalidateAll();
  game.DrawScene(0, false, kWholeFrame);
  graphic.Graphic().DrawList().Reset();
}

} // namespace vel
