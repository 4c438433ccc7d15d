#pragma once
#include "objects/vel_graphic.h"
#include "script/interpreter/script_services.h"

namespace vel {

// The screen of a script as the interpreter sees it, over the graphic object.
class TEngineGraphic final : public TScriptGraphic {
public:
  explicit TEngineGraphic(TImageOwner owner = {}) : graphic_(owner) {}

  TVelGraphic& Graphic() { return graphic_; }

  bool SaveToStream(TStream& stream) override { return graphic_.SaveToStream(stream); }
  bool LoadFromStream(TStream& stream) override { return graphic_.LoadFromStream(stream); }
  void Reset() override { graphic_.Reset(); }
  uint32_t BackgroundColor() const override { return graphic_.BackColor(); }
  void SetBackgroundColor(uint32_t colour) override { graphic_.SetBackColor(colour); }
  void Update(int32_t elapsedMs) override { graphic_.Update(elapsedMs); }
  TARGB8888CellDraw* DrawTarget() override { return &graphic_.DrawList(); }
  // frameArgument 1 draws interlaced; frameParameter is the priority limit.
  void DrawFrame(int32_t frameArgument, int32_t frameParameter) override {
    graphic_.DrawFrame(frameArgument == 1, frameParameter);
  }
  void MarkRedraw(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    graphic_.InvalidateRect(left, top, right, bottom);
  }
  void Refresh() override { graphic_.InvalidateAll(); }
  TThumbnailBitmap MakeThumbnail(int32_t width, int32_t height) override;
  TVelGraphic* Transitions() override { return &graphic_; }

private:
  TVelGraphic graphic_;
};

class TVelScript;

// Draws the game's scene anew into the display buffer, without cursors, so a
// screen opened from another (the menu) takes the game, not that screen, as
// the picture under it. The draw list starts afresh afterwards.
void RedrawGameScene(TVelScript& game, TEngineGraphic& graphic);

} // namespace vel
