/*
 * Draws a TARGB8888's current pixel store onto a surface through WriteSurface. It either writes
 * into memory the caller has already locked, or it locks a display's back buffer, writes to it and
 * unlocks it.
 */
#include "imaging/image/argb_image.h"
#include "imaging/image/surface_writers.h"

#include "platform/surface.h"

namespace vel {

int32_t TARGB8888::CopyToSurfaceMemory(const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left, int32_t top,
                                       int32_t right, int32_t bottom) const {
  if (current_) WriteSurface(*current_, desc, x, y, left, top, right, bottom);
  return 1;
}

int32_t TARGB8888::DrawToSurface(TPresentTarget* display, int32_t x, int32_t y, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom) const {
  TLockableSurface* surface = display ? display->BackBuffer() : nullptr;
  TSurfaceDesc desc;
  // Only a missing surface or a failed lock returns 0; without a current store the result is still
  // 1.
  if (!surface || !surface->Lock(desc)) return 0;
  if (current_) {
    const TRowSpan rows = WriteSurface(*current_, desc, x, y, left, top, right, bottom);
    // Marks just the span the write reached; nothing is marked when clipping left no rows.
    if (!rows.Empty()) surface->MarkRowsWritten(rows.top, rows.bottom);
  }
  surface->Unlock();
  return 1;
}

} // namespace vel
