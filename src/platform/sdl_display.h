#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_device.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace vel {

// The display on an SDL2 window: a resizable window (HiDPI aware) or full screen
// on the desktop's mode, a renderer and a streaming texture the back buffer's
// written rows are uploaded into, drawn scaled with its aspect kept and black
// bars. Its events feed the input queue with positions in back-buffer pixels.
// The window and its renderer are made once and kept until the display goes;
// releasing the device releases the texture alone.
class TSdlDisplay final : public TDisplayDevice {
public:
  explicit TSdlDisplay(TInputEventQueue& queue = SystemInputQueue());
  ~TSdlDisplay() override;
  TSdlDisplay(const TSdlDisplay&) = delete;
  TSdlDisplay& operator=(const TSdlDisplay&) = delete;

  // The picture as the window shows it now, 0xAARRGGBB at the window's pixel
  // size; empty when nothing can be read.
  std::vector<uint32_t> ReadShownPixels(int32_t& width, int32_t& height);
  // Nullptr until CreateDevice made it.
  SDL_Window* Window() const { return window_; }
  // How many pictures have been shown since the display was made.
  uint64_t PresentCount() const { return presents_; }

  std::vector<TDisplayMode> DisplayModes() override;
  int32_t DesktopBitDepth() override;
  int32_t ScreenWidth() override;
  int32_t ScreenHeight() override;
  int CreateDevice() override;
  int SetFullScreen(bool fullScreen) override;
  int CreateBackBuffer(int32_t width, int32_t height) override;
  void ReleaseDevice() override;
  TBackBuffer* BackBuffer() override { return texture_ ? &buffer_ : nullptr; }
  bool FullScreen() const override { return fullScreen_; }
  void SetWindowPosition(int32_t left, int32_t top) override;
  void SetTitle(std::string_view sjis) override;
  bool ScreenSaverEnabled() override;
  void SetScreenSaverEnabled(bool enabled) override;
  int Present(bool all, bool vsync) override;
  void PumpEvents() override;
  bool CloseRequested() const override { return closeRequested_; }

  int32_t ClientWidth() const override { return texture_ ? buffer_.Width() : 0; }
  int32_t ClientHeight() const override { return texture_ ? buffer_.Height() : 0; }
  void SetCursorShown(bool shown) override;
  void MoveCursor(int32_t x, int32_t y) override;

private:
  int CreateTexture();
  // The written rows narrowed from both ends to those whose pixels differ from
  // what the texture holds.
  TRowRange ChangedRows(TRowRange rows) const;
  // Clears the window to black and draws the texture fitted into it.
  int Draw();
  // Draws the texture into the window and presents it.
  int ShowPicture();
  // Every pixel of the back buffer is black (a game still setting up its scene).
  bool AllBlack() const;
  // Maps the window with the picture once there is one to show: the first
  // present that is not all black, or kMapWaitMs after the first present at
  // the latest. False while the window stays hidden.
  bool MapWhenReady();
  // A point in window coordinates as back-buffer pixels.
  TInputEvent MotionAt(int32_t windowX, int32_t windowY) const;

  TInputEventQueue& queue_;
  bool videoReady_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  TBackBuffer buffer_;
  std::string titleUtf8_;
  bool fullScreen_ = false;
  bool vsync_ = false;
  bool closeRequested_ = false;
  // How long a window whose pictures are all black stays hidden.
  static constexpr uint64_t kMapWaitMs = 250;
  bool mapped_ = false; // shown by the first present of a picture, see MapWhenReady
  std::optional<uint64_t> firstPresentMs_; // when the first present was asked for
  // The window lost or resized its picture: the next present draws it even
  // when no row was written.
  bool redraw_ = true;
  bool smooth_ = false; // the texture's scale mode
  uint64_t presents_ = 0;
  // A copy of the pixels uploaded into the texture, valid once every row has
  // gone up since the texture was made.
  std::vector<uint32_t> shown_;
  bool shownValid_ = false;
};

} // namespace vel
