/*
 * Copies the settings held in SystemConfig into the screen pack, the sound manager, the font slots
 * and the image and wave caches, and skips any of the first three that Attach left null.
 * ApplyConfig runs every step, starting with the screen mode. ApplyAtSetup runs the same steps
 * without the screen mode, starting with the fonts. The screen, volume and cache steps compare
 * with what is already applied and write only when something differs.
 */
#include "shell/config_apply.h"

#include "base/data_access.h"
#include "base/font_settings.h"
#include "base/system_data.h"
#include "devices/directx_pack.h"
#include "devices/sound_manager.h"
#include "imaging/image/caches.h"

#include <algorithm>
#include <array>

namespace vel {

namespace {

constexpr int32_t kMaxVolume = 255;

// Null caches are skipped, and SetLimit is called only when the limit actually differs.
void SetLimitWhenChanged(TCache* cache, int64_t limit) {
  if (cache && cache->GetLimit() != limit) cache->SetLimit(limit);
}

} // namespace

// Only a mute value of exactly 1 mutes. The product is taken in 64 bits and clamped to 0..255. For
// example, volume 200 with multiplier 128 gives 100, and with multiplier 512 gives 400, which is
// held to 255.
int32_t TConfigApply::GroupVolume(int32_t volume, int32_t multiplier, int32_t mute) {
  if (mute == 1) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{volume} * multiplier / 256, 0, kMaxVolume));
}

void TConfigApply::ApplyConfig() {
  ApplyScreenMode();
  ApplyVolume();
  ApplyFonts();
  ApplyMessageAlpha();
  ApplyCacheSize();
  ApplyCRCCheck();
}

void TConfigApply::ApplyAtSetup() {
  ApplyFonts();
  ApplyVolume();
  ApplyMessageAlpha();
  ApplyCacheSize();
  ApplyCRCCheck();
}

void TConfigApply::ApplyScreenMode() {
  if (!pack_) return;
  const TSystemData& c = SystemConfig;
  // The colour mode is compared only in full screen, so a colour change in a window does not
  // re-apply the mode.
  if (c.FullScreen != pack_->AppliedFullScreen() || (c.FullScreen == 1 && c.ColorMode != pack_->AppliedColorMode()))
    pack_->ApplyScreenMode();
}

void TConfigApply::ApplyVolume() {
  if (!sound_) return;
  const TSystemData& c = SystemConfig;
  const std::array<int32_t, 3> volumes = {GroupVolume(c.BGMVolume, c.MulBGMVolume, c.BGMMute),
                                          GroupVolume(c.VOICEVolume, c.MulVOICEVolume, c.VOICEMute),
                                          GroupVolume(c.SEVolume, c.MulSEVolume, c.SEMute)};
  bool changed = false;
  // The check stops at the first difference. If any group differs, all three are rewritten and
  // applied once.
  for (int group = 0; group < 3; ++group) changed = changed || sound_->GroupVolume(group) != volumes[group];
  if (!changed) return;
  for (int group = 0; group < 3; ++group) sound_->SetGroupVolume(group, volumes[group]);
  sound_->ApplyGroupVolumes();
}

void TConfigApply::ApplyFonts() {
  if (fonts_) ApplyFontSettings(SystemConfig, *fonts_);
}

void TConfigApply::ApplyMessageAlpha() { SystemConfig.MessageAlpha = std::clamp(SystemConfig.MessageAlpha, 0, 255); }

void TConfigApply::ApplyCacheSize() {
  // A negative size counts as 0, and 64 bits keep size * 3 from overflowing. A CacheSize of 101
  // gives 75 and 25, and the remainder is dropped.
  const int64_t size = std::max(SystemConfig.CacheSize, 0);
  SetLimitWhenChanged(ARGB8888Cache(), size * 3 / 4);
  SetLimitWhenChanged(WaveDataCache(), size / 4);
}

// Only the value 1 turns verification on.
void TConfigApply::ApplyCRCCheck() { SetVerifyChecksum(SystemConfig.CRCCheck == 1); }

} // namespace vel
