/*
 * Wraps a 32-bit back buffer for software drawing. Lock and Unlock pass through to it and keep the
 * last granted description. Fixed ARGB masks give the channel layout that ColorFromARGB packs
 * pixels with.
 */
#include "devices/ksgx_surface.h"

#include <bit>
#include <cstdio>

#include "devices/ksgx_log.h"

namespace vel {

// shift is the mask's lowest set bit and loss is the number of low bits an 8-bit value drops:
// 0x07E0 gives shift 5 and loss 2. A zero mask gives shift 32, which ColorFromARGB treats as no
// channel.
TKSGXChannel TKSGXChannel::FromMask(uint32_t mask) {
  const auto bits = static_cast<uint32_t>(std::popcount(mask));
  return {mask, static_cast<uint32_t>(std::countr_zero(mask)), bits >= 8 ? 0 : 8 - bits};
}

// The back buffer is always 32-bit 0xAARRGGBB.
TKSGXGenSurface::TKSGXGenSurface(TBackBuffer& surface)
    : surface_(surface), width_(surface.Width()), height_(surface.Height()),
      alpha_(TKSGXChannel::FromMask(0xFF000000u)), red_(TKSGXChannel::FromMask(0x00FF0000u)),
      green_(TKSGXChannel::FromMask(0x0000FF00u)), blue_(TKSGXChannel::FromMask(0x000000FFu)) {
  // desc_ is filled here so that Desc describes the format even before any Lock.
  desc_.width = width_;
  desc_.height = height_;
  desc_.pitch = width_ * 4;
  desc_.rgbBitCount = 32;
  desc_.greenMask = green_.mask;
  char line[96];
  std::snprintf(line, sizeof line, "PixelFormat: AMask=%.8x RMask=%.8x GMask=%.8x BMask=%.8x", alpha_.mask,
                red_.mask, green_.mask, blue_.mask);
  KSGXDetailLog(line);
}

bool TKSGXGenSurface::Lock(TSurfaceDesc& desc) {
  if (!surface_.Lock(desc))
    return false;
  desc_ = desc;
  locked_ = true;
  return true;
}

// The underlying buffer is unlocked only after a successful Lock, so an unpaired call does
// nothing.
void TKSGXGenSurface::Unlock() {
  if (locked_)
    surface_.Unlock();
  locked_ = false;
}

void TKSGXGenSurface::MarkRowsWritten(int32_t top, int32_t bottom) { surface_.MarkRowsWritten(top, bottom); }

void TKSGXGenSurface::RestoreIfLost() {
  if (surface_.IsLost())
    surface_.Restore();
}

uint32_t TKSGXGenSurface::ColorFromARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) const {
  const auto channel = [](const TKSGXChannel& c, uint8_t value) -> uint32_t {
    return c.shift >= 32 ? 0 : (uint32_t{value} >> c.loss) << c.shift;
  };
  return channel(alpha_, a) | channel(red_, r) | channel(green_, g) | channel(blue_, b);
}

} // namespace vel
