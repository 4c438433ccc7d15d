#pragma once
#include <cstdint>
#include <vector>

#include "platform/surface.h"

namespace vel {

// Rows top .. bottom - 1; empty when top >= bottom.
struct TRowRange {
  int32_t top = 0;
  int32_t bottom = 0;
  bool Empty() const { return top >= bottom; }
  int32_t Count() const { return Empty() ? 0 : bottom - top; }
};

// The display's back buffer: 32-bit 0xAARRGGBB pixels of the game's size,
// pitch = width * 4, kept between frames. It remembers the band of rows written
// since the last present, so a present uploads only those. Main thread only.
class TBackBuffer final : public TLockableSurface {
public:
  // A black buffer of width x height whose every row waits for the next present;
  // a lost buffer is usable again.
  void Reset(int32_t width, int32_t height);

  bool Lock(TSurfaceDesc& desc) override;
  void Unlock() override;
  void MarkRowsWritten(int32_t top, int32_t bottom) override;

  void MarkAllWritten();
  // The rows written since the last call; none are pending afterwards.
  TRowRange TakeWrittenRows();

  // Lock fails until the next Reset or Restore, as a surface lost with its device.
  void MarkLost() { lost_ = true; }
  bool IsLost() const { return lost_; }
  // Usable again, its pixels kept; every row goes out with the next present.
  void Restore();
  bool Locked() const { return locked_; }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const uint32_t* Pixels() const { return pixels_.data(); }

private:
  std::vector<uint32_t> pixels_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  TRowRange written_;
  bool locked_ = false;
  bool lost_ = false;
};

} // namespace vel
