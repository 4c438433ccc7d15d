#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_device.h"

namespace vel {

// The display without a screen: the back buffer and a copy of what the last
// presents showed, a mode table tests may replace, a switch that loses the back
// buffer, counts of presents and uploaded rows, and the shown frame as PNG.
class THeadlessDisplay : public TDisplayDevice {
public:
  explicit THeadlessDisplay(int32_t screenWidth = 1920, int32_t screenHeight = 1080, int32_t desktopBits = 32);

  // Offers exactly these modes; without them, the back buffer's size at every depth.
  void SetDisplayModes(std::vector<TDisplayMode> modes) { modes_ = std::move(modes); }
  // The back buffer is lost: Lock fails until it is made again.
  void FailNextLock();
  int32_t FlipCount() const { return flipCount_; }
  int64_t RowsUploaded() const { return rowsUploaded_; }
  // What the presents uploaded so far (the back buffer's size).
  const std::vector<uint32_t>& Frame() const { return frame_; }
  bool WriteFramePng(const std::filesystem::path& path) const;
  // As if the window had been uncovered: the paint handler runs.
  void Expose() const { Paint(); }

  bool DeviceCreated() const { return deviceCreated_; }
  int32_t WindowLeft() const { return left_; }
  int32_t WindowTop() const { return top_; }
  const std::string& TitleUtf8() const { return title_; }
  bool CursorShown() const { return cursorShown_; }

  std::vector<TDisplayMode> DisplayModes() override;
  int32_t DesktopBitDepth() override { return desktopBits_; }
  int32_t ScreenWidth() override { return screenWidth_; }
  int32_t ScreenHeight() override { return screenHeight_; }
  int CreateDevice() override;
  int SetFullScreen(bool fullScreen) override;
  int CreateBackBuffer(int32_t width, int32_t height) override;
  void ReleaseDevice() override;
  TBackBuffer* BackBuffer() override { return hasBuffer_ ? &buffer_ : nullptr; }
  bool FullScreen() const override { return fullScreen_; }
  void SetWindowPosition(int32_t left, int32_t top) override;
  void SetTitle(std::string_view sjis) override;
  bool ScreenSaverEnabled() override { return screenSaver_; }
  void SetScreenSaverEnabled(bool enabled) override { screenSaver_ = enabled; }
  int Present(bool all, bool vsync) override;
  void PumpEvents() override {}
  bool CloseRequested() const override { return false; }

  int32_t ClientWidth() const override { return hasBuffer_ ? buffer_.Width() : 0; }
  int32_t ClientHeight() const override { return hasBuffer_ ? buffer_.Height() : 0; }
  void SetCursorShown(bool shown) override { cursorShown_ = shown; }
  void MoveCursor(int32_t, int32_t) override {}

private:
  std::optional<std::vector<TDisplayMode>> modes_;
  int32_t screenWidth_;
  int32_t screenHeight_;
  int32_t desktopBits_;
  TBackBuffer buffer_;
  std::vector<uint32_t> frame_;
  bool hasBuffer_ = false;
  bool deviceCreated_ = false;
  bool fullScreen_ = false;
  bool screenSaver_ = true;
  bool cursorShown_ = true;
  int32_t left_ = 0;
  int32_t top_ = 0;
  std::string title_;
  int32_t flipCount_ = 0;
  int64_t rowsUploaded_ = 0;
};

} // namespace vel
