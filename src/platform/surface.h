#pragma once
#include <cstdint>

namespace vel {

// A locked surface's memory as the pixel writers need it: its size, row pitch in
// bytes, pixel format (bits per pixel and, for 16 bits, the green mask telling
// 5-6-5 from 5-5-5) and the address of row 0.
struct TSurfaceDesc {
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  int32_t rgbBitCount = 0;
  uint32_t greenMask = 0;
};

// A surface that software draws into between Lock and Unlock. The writer tells
// which rows it changed, so a present uploads only those.
class TLockableSurface {
public:
  virtual ~TLockableSurface() = default;
  // False when the surface cannot be locked now (lost); the caller then writes nothing.
  virtual bool Lock(TSurfaceDesc& desc) = 0;
  virtual void Unlock() = 0;
  // Rows top .. bottom - 1 were written since the last present.
  virtual void MarkRowsWritten(int32_t top, int32_t bottom) = 0;
};

// What imaging presents a frame to: the display's back buffer and its Flip.
class TPresentTarget {
public:
  virtual ~TPresentTarget() = default;
  // The back buffer, or nullptr when the display has none.
  virtual TLockableSurface* BackBuffer() = 0;
  // Shows the back buffer; forceBlt presents by copy, never by page flip.
  virtual bool Flip(bool forceBlt) = 0;
};

} // namespace vel
