#pragma once
#include <cstdint>

#include "platform/back_buffer.h"
#include "platform/surface.h"

namespace vel {

// One channel of a surface's pixel format: its mask, the mask's lowest bit and
// how many low bits of an 8-bit value it drops.
struct TKSGXChannel {
  uint32_t mask = 0;
  uint32_t shift = 0;
  uint32_t loss = 0;
  static TKSGXChannel FromMask(uint32_t mask);
};

// The display component's wrapper of its back buffer: locking for software
// drawing and the pixel format of what Lock hands out.
class TKSGXGenSurface final : public TLockableSurface {
public:
  explicit TKSGXGenSurface(TBackBuffer& surface);

  // The whole surface; False (nothing logged) when it cannot be locked now.
  bool Lock(TSurfaceDesc& desc) override;
  // Always leaves the surface unlocked; unlocking memory of our own cannot fail.
  void Unlock() override;
  void MarkRowsWritten(int32_t top, int32_t bottom) override;
  void RestoreIfLost();

  // A pixel of this format from 8-bit channels.
  uint32_t ColorFromARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) const;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Locked() const { return locked_; }
  // As of the last successful Lock.
  const TSurfaceDesc& Desc() const { return desc_; }
  const TKSGXChannel& Alpha() const { return alpha_; }
  const TKSGXChannel& Red() const { return red_; }
  const TKSGXChannel& Green() const { return green_; }
  const TKSGXChannel& Blue() const { return blue_; }

private:
  TBackBuffer& surface_;
  int32_t width_;
  int32_t height_;
  TSurfaceDesc desc_;
  bool locked_ = false;
  TKSGXChannel alpha_;
  TKSGXChannel red_;
  TKSGXChannel green_;
  TKSGXChannel blue_;
};

} // namespace vel
