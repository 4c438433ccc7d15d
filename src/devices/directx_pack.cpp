/*
 * Applies the screen size, full-screen flag and colour mode from the settings to the display.
 * Settings are clamped first, then a window is opened or a full-screen depth is sought; when no
 * depth fits, a message is shown and the loop falls back to a window. The flag is then read back
 * from the display, and the applied values are recorded.
 */
#include "devices/directx_pack.h"

#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/setting_ranges.h"

namespace vel {

TDirectXPack::TDirectXPack(TKSGX7& display, TSystemData& settings) : display_(display), settings_(settings) {}

void TDirectXPack::ClampSettings(TSystemData& settings) {
  const TSystemData defaults;
  // A side of 0 would give an empty back buffer: it takes the record's default.
  settings.ScreenWidth = HeldScreenSide(settings.ScreenWidth, defaults.ScreenWidth);
  settings.ScreenHeight = HeldScreenSide(settings.ScreenHeight, defaults.ScreenHeight);
  if (settings.FullScreen != 0)
    settings.FullScreen = 1;
}

// Takes the first depth the display reports at the configured size, e.g. 32 before 24 for colour
// mode 1; refresh 0 is passed throughout.
bool TDirectXPack::InitializeFullScreenAt(int32_t firstBits, int32_t secondBits) {
  const int32_t width = settings_.ScreenWidth;
  const int32_t height = settings_.ScreenHeight;
  for (int32_t bits : {firstBits, secondBits}) {
    if (display_.IsDisplayModeAvailable(width, height, bits, 0)) {
      display_.InitializeFullScreenMode(width, height, bits, 0, "");
      return true;
    }
  }
  return false;
}

bool TDirectXPack::ApplyScreenMode() {
  // Runs at most twice: a failed full-screen pass sets FullScreen to 0, so the next pass takes the
  // windowed branch.
  for (;;) {
    applied_ = false;
    ClampSettings(settings_);
    if (settings_.FullScreen == 0) {
      display_.InitializeWindowed(settings_.ScreenWidth, settings_.ScreenHeight);
      break;
    }
    const bool found =
        settings_.ColorMode == 1 ? InitializeFullScreenAt(32, 24) : InitializeFullScreenAt(16, 15);
    if (found)
      break;
    ShowMessageDialog("", MessageText("FullScreenError"), MessageText("OK"));
    settings_.FullScreen = 0;
  }
  // Read back from the display, so the settings hold the mode actually obtained.
  settings_.FullScreen = display_.FullScreen() ? 1 : 0;
  applied_ = true;
  modeChanged_ = true;
  appliedFullScreen_ = settings_.FullScreen;
  appliedColorMode_ = settings_.ColorMode;
  return true;
}

void TDirectXPack::ToggleFullScreen() {
  settings_.FullScreen ^= 1;
  ApplyScreenMode();
}

} // namespace vel
