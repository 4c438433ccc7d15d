#pragma once
#include "imaging/image/argb_image.h"

#include <cstdint>

namespace vel {

struct TSurfaceDesc;

// Surface rows top .. bottom - 1 that a write reached (every row, or every
// other one when interlaced); empty when nothing was written.
struct TRowSpan {
  int32_t top = 0;
  int32_t bottom = 0;
  bool Empty() const { return bottom <= top; }
};

// Copy source rectangle left, top, right, bottom of the store to x, y of
// surface memory, converting each pixel to the surface's format. Clipped like
// a draw; with the interlace flag set only rows of the current phase are
// written. Alpha is dropped (the 32-bit surface gets 255).
// 5-6-5 and 5-5-5 write groups of 4 pixels: a row's last width mod 4 are left.
TRowSpan WriteSurface565(const TPixelStore& store, const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left,
                         int32_t top, int32_t right, int32_t bottom);
TRowSpan WriteSurface555(const TPixelStore& store, const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left,
                         int32_t top, int32_t right, int32_t bottom);
// Every pixel, 3 bytes B, G, R.
TRowSpan WriteSurface24(const TPixelStore& store, const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left,
                        int32_t top, int32_t right, int32_t bottom);
// Pairs of pixels: the last pixel of an odd width is left.
TRowSpan WriteSurface32(const TPixelStore& store, const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left,
                        int32_t top, int32_t right, int32_t bottom);

// The writer for the surface's format (by bit count, and green mask at 16
// bits); nothing for any other bit count.
TRowSpan WriteSurface(const TPixelStore& store, const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left,
                      int32_t top, int32_t right, int32_t bottom);

} // namespace vel
