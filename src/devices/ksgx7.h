#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "devices/display_mode_table.h"
#include "devices/ksgx_log.h"
#include "devices/ksgx_surface.h"
#include "platform/display_device.h"
#include "platform/surface.h"

namespace vel {

// The display component: the main window's device with its back buffer, the
// table of display modes, windowed or full screen, and a debug log. Each frame
// the engine locks the back buffer, draws into it, unlocks it and calls Flip.
// There are no 8-bit palettes, Direct3D devices, driver choices or surface
// memory kinds here: the back buffer is always 32 bits in our own memory.
// Main thread only.
class TKSGX7 final : public TPresentTarget {
public:
  // Remembers the screen-saver setting, which the destructor puts back, and
  // hooks the window's paint handler.
  explicit TKSGX7(TDisplayDevice& device);
  ~TKSGX7() override;
  TKSGX7(const TKSGX7&) = delete;
  TKSGX7& operator=(const TKSGX7&) = delete;

  // Published settings, with the form's values applied by its creator.
  int32_t InitialScreenWidth = 640;
  int32_t InitialScreenHeight = 480;
  int32_t InitialBitDepth = 0; // 0 keeps the desktop's
  bool InitializeFullScreen = false;
  bool AutoDisplayModeInitialize = true;
  bool VsyncAtWindowed = true;
  std::function<void(bool fNeedChange)> OnInit;
  std::function<void()> OnRestore;
  std::function<void()> OnChangeDisplayMode;
  std::function<void()> OnCleanUp;
  std::function<void()> OnDestroy;
  // The form's own paint handler, run after the component's repaint work.
  std::function<void()> FormPaint;

  void SetDebugOption(TKSGXDebugOption option);
  TKSGXDebugOption DebugOption() const { return debugOption_; }
  // True keeps the screen saver off while the component lives.
  void SetDisableScreenSaver(bool disable);
  bool DisableScreenSaver() const { return disableScreenSaver_; }
  // Applies the screen-saver and debug settings once the creator set them.
  void Loaded();

  // Once: a window of the initial size, the mode table, OnInit. False when a
  // step failed (already logged); a second call does nothing.
  bool FirstInitialize();
  // Sets up the device in a mode; False when a step failed (already logged).
  // No driver can be chosen here, so a driver name falls back to the default.
  bool Initialize(bool fullScreen, int32_t width, int32_t height, int32_t bitDepth, int32_t refreshRate,
                  std::string_view driverName);
  bool InitializeFullScreenMode(int32_t width, int32_t height, int32_t bitDepth, int32_t refreshRate,
                                std::string_view driverName);
  bool InitializeWindowed(int32_t width, int32_t height);
  // Sets up the current mode again and restores the surfaces; False (logged)
  // when that failed, for the caller to report.
  bool Reinitialize();

  // Presents the back buffer scaled to the client area; never a page flip.
  bool Flip(bool forceBlt) override;
  TLockableSurface* BackBuffer() override { return backBuffer_.get(); }
  TKSGXGenSurface* BackSurface() { return backBuffer_.get(); }

  void RestoreSurfaces();
  bool IsDisplayModeAvailable(int32_t width, int32_t height, int32_t bitCount, int32_t refreshRate) const;
  int32_t DesktopBitDepth() { return device_.DesktopBitDepth(); }
  void CleanUp();
  // Colours are always 32 bits here: there is no palette to refresh.
  void RefreshPalette() {}
  // The window's paint hook: restores lost surfaces, then the form paints.
  void Paint();

  bool Initialized() const { return initialized_; }
  bool FullScreen() const { return fullScreen_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t BitDepth() const { return bitDepth_; }
  int32_t RefreshRate() const { return refreshRate_; }
  const TDisplayModeTable& DisplayModes() const { return modes_; }
  TDisplayDevice& Device() { return device_; }

private:
  TDisplayDevice& device_;
  TKSGXDebugOption debugOption_ = kgoHaltOnError;
  bool disableScreenSaver_ = true;
  bool savedScreenSaver_;
  // Current mode.
  int32_t bitDepth_ = 0;
  bool fullScreen_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t refreshRate_ = 0;
  bool initialized_ = false;
  bool reinitializing_ = false;
  bool deviceMade_ = false;
  bool firstInitializeDone_ = false;
  std::unique_ptr<TKSGXGenSurface> backBuffer_;
  TDisplayModeTable modes_;
};

} // namespace vel
