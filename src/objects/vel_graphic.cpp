#include "objects/vel_graphic.h"

#include "imaging/draw/blend_kernels.h"
#include "imaging/image/image_codecs.h"

namespace vel {

TVelGraphic::TVelGraphic() { MakeScreen(width_, height_); }

void TVelGraphic::MakeScreen(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  screen_.SetSize(width, height);
  screen_.FillRect(0, 0, width, height, kOpaqueBlack);
  drawList_.ResizeToImage(&screen_);
  redraw_ = true;
}

void TVelGraphic::SetScreenSize(int32_t width, int32_t height) {
  if (width == width_ && height == height_) return;
  // A size from a broken settings file keeps the screen as it is.
  if (width < 1 || height < 1 || !ImageSizeAllowed(width, height)) return;
  MakeScreen(width, height);
}

void TVelGraphic::Reset() {
  drawList_.Reset();
  MakeScreen(width_, height_);
  backColour_ = kOpaqueBlack;
}

void TVelGraphic::DrawFrame(bool interlace, int32_t priorityLimit) {
  drawList_.Render(backColour_, interlace, priorityLimit);
}

void TVelGraphic::Present(TPresentTarget* display, bool force, bool interlace) {
  drawList_.PresentToSurface(display, force || redraw_, interlace);
  redraw_ = false;
}

void TVelGraphic::InvalidateAll() {
  drawList_.InvalidateAll();
  redraw_ = true;
}

void TVelGraphic::InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  drawList_.InvalidateRect(left, top, right, bottom);
}

TPixelStore TVelGraphic::MakeThumbnail(int32_t width, int32_t height) const {
  if (width < 1 || height < 1 || !ImageSizeAllowed(width, height)) return {};
  TARGB8888 thumbnail;
  thumbnail.SetSize(width, height);
  screen_.DrawStretch(&thumbnail, 0, 0, width, height, 0, 0, width_, height_, 0, 0xFFFFFF, 255, bmCopy, 0, height);
  return *thumbnail.Store();
}

} // namespace vel
