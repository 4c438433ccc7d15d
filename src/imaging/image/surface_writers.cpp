/*
 * Copies a clipped rectangle of a 0xAARRGGBB pixel store into locked surface memory of 16, 24 or
 * 32 bits per pixel. WriteSurface picks a writer from the surface's bit count and green mask. Each
 * writer passes WriteRows a row converter, the bytes per output pixel and a group size. WriteRows
 * clips, applies interlacing, converts one row at a time and returns the span of surface rows it
 * reached.
 */
#include "imaging/image/surface_writers.h"

#include "imaging/draw/draw_clipping.h"
#include "imaging/draw/interlace.h"
#include "imaging/image/surface_rows.h"
#include "platform/surface.h"

namespace vel {

namespace {

using TRowWriter = void (*)(const uint32_t*, uint8_t*, int32_t);

// The frame all writers share: clip, interlace, then one row at a time. A
// writer converts whole groups of `group` pixels.
TRowSpan WriteRows(TRowWriter writeRow, int32_t bytesPerPixel, int32_t group, const TPixelStore& store,
                   const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) {
  // No surface memory or an empty store writes nothing and gives an empty span.
  if (!desc.bits || store.pixels.empty()) return {};
  TDrawRect clip{x, y, left, top, right, bottom};
  // ClipDrawRect cuts the destination point and source rectangle to both sizes; false when nothing
  // is left.
  if (!ClipDrawRect(clip, store.width, store.height, desc.width, desc.height)) return {};
  const int32_t width = clip.Width();
  int32_t height = clip.Height();
  int32_t row = clip.y;
  const uint32_t* source = store.Row(clip.top) + clip.left;
  // pitch is bytes per surface row; the ptrdiff_t casts keep the offset at pointer width before
  // multiplying.
  uint8_t* out = desc.bits + ptrdiff_t(clip.y) * desc.pitch + ptrdiff_t(clip.x) * bytesPerPixel;
  ptrdiff_t sourceStride = store.width;
  ptrdiff_t outStride = desc.pitch;
  int32_t rowStep = 1;

  if (InterlaceFlag) {
    // A first row of the wrong parity for the current phase is skipped, then every other row is
    // taken. Example: clip.y 5, height 6, phase 0 gives row 6, height 5, then (5 + 1) / 2 = 3
    // rows: 6, 8 and 10.
    if ((clip.y & 1) != InterlacePhase()) {
      --height;
      ++row;
      source += sourceStride;
      out += outStride;
    }
    height = (height + 1) / 2;
    sourceStride *= 2;
    outStride *= 2;
    rowStep = 2;
  }
  // Height can fall to 0 when a single row of the wrong phase was skipped; a width below one group
  // also writes nothing.
  if (height < 1 || width / group < 1) return {};

  // Width is rounded down to whole groups: width 10 with group 4 writes 8 pixels and leaves 2
  // columns untouched.
  const int32_t count = width / group * group;
  for (int32_t i = 0; i < height; ++i, source += sourceStride, out += outStride) writeRow(source, out, count);
  // bottom is one past the last row written: rows 6, 8 and 10 give the span 6..11, which includes
  // the skipped rows between them.
  return {row, row + (height - 1) * rowStep + 1};
}

} // namespace

TRowSpan WriteSurface565(const TPixelStore& store, const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left,
                         int32_t top, int32_t right, int32_t bottom) {
  // Groups of 4 pixels for both 16-bit forms.
  return WriteRows(SurfaceRow565, 2, 4, store, desc, x, y, left, top, right, bottom);
}

TRowSpan WriteSurface555(const TPixelStore& store, const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left,
                         int32_t top, int32_t right, int32_t bottom) {
  return WriteRows(SurfaceRow555, 2, 4, store, desc, x, y, left, top, right, bottom);
}

TRowSpan WriteSurface24(const TPixelStore& store, const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left,
                        int32_t top, int32_t right, int32_t bottom) {
  return WriteRows(SurfaceRow24, 3, 1, store, desc, x, y, left, top, right, bottom);
}

TRowSpan WriteSurface32(const TPixelStore& store, const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left,
                        int32_t top, int32_t right, int32_t bottom) {
  // Groups of 2: width 7 writes 6 pixels.
  return WriteRows(SurfaceRow32, 4, 2, store, desc, x, y, left, top, right, bottom);
}

TRowSpan WriteSurface(const TPixelStore& store, const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left,
                      int32_t top, int32_t right, int32_t bottom) {
  switch (desc.rgbBitCount) {
  case 16:
    // At 16 bits, a green mask of 0x07E0 selects 5-6-5; any other mask is written as 5-5-5.
    return desc.greenMask == 0x07E0 ? WriteSurface565(store, desc, x, y, left, top, right, bottom)
                                    : WriteSurface555(store, desc, x, y, left, top, right, bottom);
  case 24:
    return WriteSurface24(store, desc, x, y, left, top, right, bottom);
  case 32:
    return WriteSurface32(store, desc, x, y, left, top, right, bottom);
  default:
    return {};
  }
}

} // namespace vel
