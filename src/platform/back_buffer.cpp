/*
 * Keeps the back buffer's pixels in a vector and tracks a single band of rows written since the
 * last TakeWrittenRows. Reset and Restore mark every row, MarkRowsWritten widens the band, and
 * Lock hands out the pixels unless the buffer is lost or empty.
 */
#include "platform/back_buffer.h"

#include <algorithm>

namespace vel {

void TBackBuffer::Reset(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Negative sizes become 0, which gives an empty buffer that Lock refuses.
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u);
  locked_ = false;
  lost_ = false;
  MarkAllWritten();
}

bool TBackBuffer::Lock(TSurfaceDesc& desc) {
  if (lost_ || pixels_.empty())
    return false;
  desc.bits = reinterpret_cast<uint8_t*>(pixels_.data());
  desc.width = width_;
  desc.height = height_;
  desc.pitch = width_ * 4;
  desc.rgbBitCount = 32;
  desc.greenMask = 0x0000FF00u;
  locked_ = true;
  return true;
}

void TBackBuffer::Unlock() { locked_ = false; }

void TBackBuffer::MarkRowsWritten(int32_t top, int32_t bottom) {
  top = std::max(top, 0);
  bottom = std::min(bottom, height_);
  if (top >= bottom)
    return;
  if (written_.Empty()) {
    written_ = {top, bottom};
    return;
  }
  // Separate bands merge into one band covering both: rows 2..4 and then 10..12 give 2..12.
  written_.top = std::min(written_.top, top);
  written_.bottom = std::max(written_.bottom, bottom);
}

void TBackBuffer::Restore() {
  lost_ = false;
  MarkAllWritten();
}

void TBackBuffer::MarkAllWritten() { written_ = {0, height_}; }

TRowRange TBackBuffer::TakeWrittenRows() {
  const TRowRange rows = written_;
  written_ = {};
  return rows;
}

} // namespace vel
