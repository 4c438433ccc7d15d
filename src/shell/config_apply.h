#pragma once
#include <cstdint>

namespace vel {

class TDirectXPack;
class TFontSlotTarget;
class TSound;

// Pushes the player's settings (SystemConfig) into the running subsystems:
// screen mode, group volumes, fonts, message opacity, cache limits and the
// checksum mode. Parts not attached are left out. Main thread only.
class TConfigApply {
public:
  void Attach(TDirectXPack* pack, TSound* sound, TFontSlotTarget* fonts) {
    pack_ = pack;
    sound_ = sound;
    fonts_ = fonts;
  }

  // Screen mode, volumes, fonts, opacity, caches, checksum mode.
  void ApplyConfig();
  // At set-up, before any window mode change: fonts, volumes, opacity, caches,
  // checksum mode.
  void ApplyAtSetup();

  // Re-applies the screen mode when the full-screen flag (or, full screen, the
  // colour mode) differs from the applied one.
  void ApplyScreenMode();
  // Group volumes 0 (music), 1 (voices), 2 (effects): the setting times the
  // game's multiplier / 256, 0 when muted; applied only when one changes.
  void ApplyVolume();
  void ApplyFonts();
  // Message windows read the opacity live; it is held to 0..255.
  void ApplyMessageAlpha();
  // The image cache gets 3/4 of CacheSize, the wave cache 1/4.
  void ApplyCacheSize();
  void ApplyCRCCheck();

  // The group volume a setting gives.
  static int32_t GroupVolume(int32_t volume, int32_t multiplier, int32_t mute);

private:
  TDirectXPack* pack_ = nullptr;
  TSound* sound_ = nullptr;
  TFontSlotTarget* fonts_ = nullptr;
};

} // namespace vel
