#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/back_buffer.h"
#include "platform/input_events.h"

namespace vel {

struct TDisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitCount = 0;
  int32_t refreshRate = 0;
  bool operator==(const TDisplayMode&) const = default;
};

// The modes a display that scales one picture to any screen offers: the given
// size at every depth the settings may ask for (32, 24, 16 and 15 bits).
std::vector<TDisplayMode> ScaledPictureModes(int32_t width, int32_t height);

// The main window with its back buffer, windowed or full screen on the desktop's
// own mode, the picture scaled to the client area with its aspect kept. As the
// input window its client size is the back buffer's (0 x 0 while there is none)
// and cursor positions are in back-buffer pixels. Calls that can fail answer 0
// on success, else a non-zero error code. Main thread only.
class TDisplayDevice : public TInputWindow {
public:
  // The display modes to offer, as the display would enumerate them.
  virtual std::vector<TDisplayMode> DisplayModes() = 0;
  virtual int32_t DesktopBitDepth() = 0;
  virtual int32_t ScreenWidth() = 0;
  virtual int32_t ScreenHeight() = 0;

  // Makes the window (first time only, hidden) and what presents into it.
  virtual int CreateDevice() = 0;
  // Windowed, or full screen on the desktop's mode (the monitor's mode never changes).
  virtual int SetFullScreen(bool fullScreen) = 0;
  // A black back buffer of width x height and a windowed client area of that
  // size; every row goes out with the next present.
  virtual int CreateBackBuffer(int32_t width, int32_t height) = 0;
  // Releases the back buffer and what presents; the window stays.
  virtual void ReleaseDevice() = 0;
  // Nullptr while there is none.
  virtual TBackBuffer* BackBuffer() = 0;
  virtual bool FullScreen() const = 0;

  // The window's top-left corner on the screen (windowed only).
  virtual void SetWindowPosition(int32_t left, int32_t top) = 0;
  // Shift-JIS; shown converted to UTF-8.
  virtual void SetTitle(std::string_view sjis) = 0;
  virtual bool ScreenSaverEnabled() = 0;
  virtual void SetScreenSaverEnabled(bool enabled) = 0;

  // Uploads the rows written since the last present (every row with `all`) and
  // shows the picture, the window first shown with a picture that is not all
  // black (or after a short wait), so that it never shows empty or black
  // while the game sets up; with `vsync` the present waits for the vertical blank.
  virtual int Present(bool all, bool vsync) = 0;

  // Moves the window's pending events into the input queue, mouse positions in
  // back-buffer pixels.
  virtual void PumpEvents() = 0;
  // The user asked to close the window.
  virtual bool CloseRequested() const = 0;
  // Called from PumpEvents when the window needs its picture again (uncovered,
  // or the presenting device lost its copy).
  void SetPaintHandler(std::function<void()> handler) { paintHandler_ = std::move(handler); }

protected:
  void Paint() const {
    if (paintHandler_)
      paintHandler_();
  }

private:
  std::function<void()> paintHandler_;
};

} // namespace vel
