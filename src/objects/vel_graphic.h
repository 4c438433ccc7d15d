#pragma once
#include "imaging/image/argb_image.h"
#include "imaging/draw/draw_list.h"

#include <cstdint>

namespace vel {

class TPresentTarget;

// The screen of one script context: its draw list and the current screen the
// list renders into, over a background colour. Each frame the script objects
// queue their drawing, DrawFrame composes it and Present hands the changed
// bands to the display.
class TVelGraphic {
public:
  static constexpr int32_t kDefaultWidth = 800;
  static constexpr int32_t kDefaultHeight = 600;
  static constexpr uint32_t kOpaqueBlack = 0xFF000000;

  TVelGraphic();
  TVelGraphic(const TVelGraphic&) = delete;
  TVelGraphic& operator=(const TVelGraphic&) = delete;

  // Makes the screen anew at that size when it differs.
  void SetScreenSize(int32_t width, int32_t height);
  // Forgets the queued drawing and the last frame; the background becomes opaque black.
  void Reset();

  // The colour behind everything; its alpha is always 255.
  void SetBackColor(uint32_t colour) { backColour_ = colour | kOpaqueBlack; }
  uint32_t BackColor() const { return backColour_; }

  TARGB8888CellDraw& DrawList() { return drawList_; }
  TARGB8888& CurrentScreen() { return screen_; }
  const TARGB8888& CurrentScreen() const { return screen_; }

  // Composes the drawing queued below the priority limit into the current screen.
  void DrawFrame(bool interlace, int32_t priorityLimit);
  // Hands the bands drawn by the last frame to the display: every band when
  // forced or after an invalidation.
  void Present(TPresentTarget* display, bool force, bool interlace);
  // Redraws and presents the whole screen at the next frame.
  void InvalidateAll();
  // Redraws the rectangle (left, top, right, bottom) at the next frame.
  void InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

  // The current screen scaled into a new picture of that size; empty for a
  // size below 1 or above the picture limits.
  TPixelStore MakeThumbnail(int32_t width, int32_t height) const;

private:
  void MakeScreen(int32_t width, int32_t height);

  TARGB8888CellDraw drawList_;
  TARGB8888 screen_;
  int32_t width_ = kDefaultWidth;
  int32_t height_ = kDefaultHeight;
  uint32_t backColour_ = kOpaqueBlack;
  bool redraw_ = true; // the next present shows every band
};

} // namespace vel
