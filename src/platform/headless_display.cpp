/*
 * Display device without a screen: keeps a back buffer plus a frame copy of what Present uploaded.
 * SetFullScreen and CreateBackBuffer answer kNoDevice until CreateDevice runs, and Present needs a
 * back buffer. ReleaseDevice only clears both flags.
 */
#include "platform/headless_display.h"

#include <algorithm>

#include "platform/png_writer.h"
#include "platform/sjis.h"

namespace vel {
namespace {

// Failure code for a missing device or back buffer; 0 means success.
constexpr int kNoDevice = 1;

} // namespace

THeadlessDisplay::THeadlessDisplay(int32_t screenWidth, int32_t screenHeight, int32_t desktopBits)
    : screenWidth_(screenWidth), screenHeight_(screenHeight), desktopBits_(desktopBits) {}

void THeadlessDisplay::FailNextLock() {
  if (hasBuffer_)
    buffer_.MarkLost();
}

bool THeadlessDisplay::WriteFramePng(const std::filesystem::path& path) const {
  return hasBuffer_ && WritePng(path, frame_.data(), buffer_.Width(), buffer_.Height());
}

std::vector<TDisplayMode> THeadlessDisplay::DisplayModes() {
  if (modes_)
    return *modes_;
  if (hasBuffer_)
    return ScaledPictureModes(buffer_.Width(), buffer_.Height());
  return ScaledPictureModes(screenWidth_, screenHeight_);
}

int THeadlessDisplay::CreateDevice() {
  deviceCreated_ = true;
  return 0;
}

int THeadlessDisplay::SetFullScreen(bool fullScreen) {
  if (!deviceCreated_)
    return kNoDevice;
  fullScreen_ = fullScreen;
  return 0;
}

int THeadlessDisplay::CreateBackBuffer(int32_t width, int32_t height) {
  if (!deviceCreated_)
    return kNoDevice;
  buffer_.Reset(width, height);
  // Sized from the buffer's own width and height after Reset and zeroed, so rows not yet presented
  // read as zero.
  frame_.assign(static_cast<size_t>(buffer_.Width()) * static_cast<size_t>(buffer_.Height()), 0);
  hasBuffer_ = true;
  return 0;
}

void THeadlessDisplay::ReleaseDevice() {
  hasBuffer_ = false;
  deviceCreated_ = false;
}

void THeadlessDisplay::SetWindowPosition(int32_t left, int32_t top) {
  // In full screen the stored position keeps its last windowed values.
  if (fullScreen_)
    return;
  left_ = left;
  top_ = top;
}

void THeadlessDisplay::SetTitle(std::string_view sjis) { title_ = SjisToUtf8(sjis).value_or(std::string()); }

int THeadlessDisplay::Present(bool all, bool) {
  if (!hasBuffer_)
    return kNoDevice;
  if (all)
    buffer_.MarkAllWritten();
  // Only rows written since the last present are copied: rows 10 to 19 of a 640-wide buffer copy
  // 6400 pixels starting at pixel 6400. The flip is counted even when nothing was written.
  const TRowRange rows = buffer_.TakeWrittenRows();
  if (!rows.Empty()) {
    const size_t width = static_cast<size_t>(buffer_.Width());
    std::copy_n(buffer_.Pixels() + rows.top * width, rows.Count() * width, frame_.data() + rows.top * width);
  }
  ++flipCount_;
  rowsUploaded_ += rows.Count();
  return 0;
}

} // namespace vel
