#pragma once
#include "base/system_data.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vel {

// The legal values of an integer setting.
struct TIntRange {
  int32_t low;
  int32_t high;
  constexpr int32_t Clamp(int32_t value) const { return std::clamp(value, low, high); }
};

inline constexpr int32_t kMaxSettingTimeMs = 600000;
// The largest width or height of the game's screen.
inline constexpr int32_t kLargestScreenSide = 4096;

// The legal values of the player settings that scripts may set: the settings
// reader holds what it reads to them as the configuration command's setters
// hold what they are given. A setting not listed here takes any value.
struct TSettingRange {
  int32_t TSystemData::*field;
  TIntRange range;
};

inline constexpr TSettingRange kSettingRanges[] = {
    {&TSystemData::FullScreen, {0, 1}},
    {&TSystemData::ColorMode, {0, 1}},
    {&TSystemData::FPSLimit, {10, 1000}},
    {&TSystemData::Interlace, {0, 1}},
    {&TSystemData::StreamLength, {16384, 1 << 20}},
    {&TSystemData::CacheSize, {0, 1 << 30}},
    {&TSystemData::MovieDecoder, {0, 1}},
    {&TSystemData::CRCCheck, {0, 1}},
    {&TSystemData::SurfaceMemory, {0, 1}},
    {&TSystemData::TaskTrayMode, {0, 255}},
    {&TSystemData::BGMVolume, {0, 255}},
    {&TSystemData::VOICEVolume, {0, 255}},
    {&TSystemData::SEVolume, {0, 255}},
    {&TSystemData::BGMMute, {0, 1}},
    {&TSystemData::VOICEMute, {0, 1}},
    {&TSystemData::SEMute, {0, 1}},
    {&TSystemData::MessageSpeed, {0, kMaxSettingTimeMs}},
    {&TSystemData::MessageAlpha, {0, 255}},
    {&TSystemData::AutoPlayWaitTime, {0, kMaxSettingTimeMs}},
    {&TSystemData::AutoPlayClickTime, {0, kMaxSettingTimeMs}},
    // A save's thumbnail is never larger than the screen (see ThumbnailRange).
    {&TSystemData::ThumWidth, {0, kLargestScreenSide}},
    {&TSystemData::ThumHeight, {0, kLargestScreenSide}},
};

// The same for the settings of each text font slot.
struct TFontSettingRange {
  int32_t TFontSetting::*field;
  TIntRange range;
};

inline constexpr TFontSettingRange kFontSettingRanges[] = {
    {&TFontSetting::AA, {0, 2}},
    {&TFontSetting::Style, {0, 7}},
    {&TFontSetting::StyleColor, {0, 0xFFFFFF}},
};

// Each actor's voice volume and mute.
inline constexpr TIntRange kActorVolumeRange{0, 255};
inline constexpr TIntRange kActorMuteRange{0, 1};

inline constexpr TIntRange kAnyValue{INT32_MIN, INT32_MAX};

constexpr TIntRange SettingRange(int32_t TSystemData::*field) {
  for (const TSettingRange& entry : kSettingRanges)
    if (entry.field == field) return entry.range;
  return kAnyValue;
}

constexpr TIntRange SettingRange(int32_t TFontSetting::*field) {
  for (const TFontSettingRange& entry : kFontSettingRanges)
    if (entry.field == field) return entry.range;
  return kAnyValue;
}

// The screen side the game gets for a side it asks for: a side beyond the
// largest (or below 0) becomes the largest, and 0 takes `fallback`.
constexpr int32_t HeldScreenSide(int32_t side, int32_t fallback) {
  if (side < 0 || side > kLargestScreenSide) return kLargestScreenSide;
  return side == 0 ? fallback : side;
}

// The legal values of a thumbnail side (ThumWidth, ThumHeight) on a screen
// whose matching side is `screenSide` as asked for.
constexpr TIntRange ThumbnailRange(int32_t TSystemData::*field, int32_t screenSide, int32_t screenFallback) {
  const TIntRange range = SettingRange(field);
  return {range.low, std::min(range.high, HeldScreenSide(screenSide, screenFallback))};
}

} // namespace vel
