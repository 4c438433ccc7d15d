#pragma once
#include <algorithm>
#include <cstdint>

// Clipping shared by the draw family. Each returns false when nothing is to be
// drawn; on true the rectangle and position are inside both pictures.

namespace vel {

// A 64-bit position narrowed to 32 bits, held at the ends of the range (far
// enough off any picture to draw nothing).

// A source rectangle (right and bottom exclusive) and the destination position
// of its top left corner.
struct TDrawRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// Clips a source rectangle of a sw x sh source drawn at x, y into a dw x dh
// destination.
bool ClipDrawRect(TDrawRect& r, int32_t sw, int32_t sh, int32_t dw, int32_t dh);

// A rectangle x1, y1 .. x2, y2 (x2 and y2 exclusive).
struct TRect {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
};

// Clips a fill rectangle to a w x h image. On true x1 <= w and y1 <= h, x2 >= 0
// and y2 >= 0, but the result may still be narrower than a pixel pair.
bool ClipRect(TRect& r, int32_t w, int32_t h);

// Clips a stretched draw of source rectangle src (on a sw x sh source) into
// destination rectangle dst (on a dw x dh destination), moving the edges of
// each in proportion to what is cut from the other.
bool ClipStretch(TRect& dst, TRect& src, int32_t dw, int32_t dh, int32_t sw, int32_t sh);

} // namespace vel
