#pragma once
#include <cstdint>

#include "base/system_data.h"
#include "devices/ksgx7.h"

namespace vel {

class TKSAX7;

// Applies the configured screen mode (size, full screen, colour mode) of the
// settings to the display component and writes back what it got.
class TDirectXPack {
public:
  explicit TDirectXPack(TKSGX7& display, TSystemData& settings = SystemConfig);

  // Windowed, or full screen at a depth of the colour mode the display offers at
  // the configured size; without one, the "FullScreenError" message and a window.
  // Always True.
  bool ApplyScreenMode();
  void ToggleFullScreen();
  TKSGX7& Display() { return display_; }
  // The sound component the engine plays through; null when it has none.
  TKSAX7* Sound() const { return sound_; }
  void SetSound(TKSAX7* sound) { sound_ = sound; }

  // False while a mode is being applied.
  bool Applied() const { return applied_; }
  // Set by every application, for the frame loop to clear.
  bool ModeChanged() const { return modeChanged_; }
  void SetModeChanged(bool changed) { modeChanged_ = changed; }
  int32_t AppliedFullScreen() const { return appliedFullScreen_; }
  int32_t AppliedColorMode() const { return appliedColorMode_; }

  // Holds the screen size of the settings to 1..4096 pixels a side (0 takes
  // the default, a side out of range becomes 4096) and FullScreen to 0 or 1:
  // done before the display is first set up, and at every application.
  static void ClampSettings(TSystemData& settings);

private:
  bool InitializeFullScreenAt(int32_t firstBits, int32_t secondBits);

  int32_t appliedFullScreen_ = 0;
  int32_t appliedColorMode_ = 0;
  TKSGX7& display_;
  TKSAX7* sound_ = nullptr; // not owned
  TSystemData& settings_;
  bool applied_ = false;
  bool modeChanged_ = false;
};

} // namespace vel
