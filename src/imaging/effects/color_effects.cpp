/*
 * Colour adjustments built as 256-entry tables and applied to the R, G and B of every pixel,
 * leaving alpha as it is. Levels makes a linear table from input and output ends, and
 * StretchLevels and ContrastBrightness reach it through those ends. Gamma and ColorFilter build
 * their own tables. Saturation passes its weights to SaturationRow, and Flip reverses rows or
 * columns in place. Parameters are held to ranges first, so NaN and extreme values give defined
 * tables.
 */
#include "imaging/image/argb_image.h"
#include "imaging/effects/saturation_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vel {

namespace {

// Effect parameters come from animation files; each is held to a range in
// which the table arithmetic below stays exact.
constexpr float kMaxFactor = 1000.0f;
// Level ends are held to plus or minus 2^20, so their differences stay within int32.
constexpr int32_t kMaxLevel = 1 << 20;

// Round half to even, with the argument held inside the int32 range.
int32_t RoundEven(double v) {
  // NaN maps to 0, and other values are clamped before rounding, so the conversion to int32 stays
  // in range.
  if (std::isnan(v)) return 0;
  return int32_t(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

float ClampFactor(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -kMaxFactor, kMaxFactor); }

uint8_t ClampByte(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }

} // namespace

// The same table serves all three colour channels.
void TARGB8888::ApplyLUT(const uint8_t (&table)[256]) { ApplyRGBLUTs(this, table, table, table); }

void ApplyRGBLUTs(TARGB8888* image, const uint8_t (&tableR)[256], const uint8_t (&tableG)[256],
                  const uint8_t (&tableB)[256]) {
  if (!image || image->Empty()) return;
  // Alpha is kept by the mask; each colour byte is replaced through its own table.
  for (uint32_t& p : image->Store()->pixels) {
    p = (p & 0xFF000000u) | uint32_t(tableR[(p >> 16) & 255]) << 16 | uint32_t(tableG[(p >> 8) & 255]) << 8 |
        tableB[p & 255];
  }
}

void TARGB8888::Levels(int32_t inLow, int32_t outLow, int32_t inHigh, int32_t outHigh) {
  if (Empty()) return;
  inLow = std::clamp(inLow, -kMaxLevel, kMaxLevel);
  inHigh = std::clamp(inHigh, -kMaxLevel, kMaxLevel);
  outLow = std::clamp(outLow, -kMaxLevel, kMaxLevel);
  outHigh = std::clamp(outHigh, -kMaxLevel, kMaxLevel);
  uint8_t table[256];
  // Equal output ends give a flat table of that level.
  if (outHigh == outLow) {
    std::fill(std::begin(table), std::end(table), ClampByte(outLow));
  } else if (inHigh == inLow) {
    // Equal input ends give a step: 0 below inLow and 255 from inLow up.
    for (int32_t i = 0; i < 256; ++i) table[i] = i < inLow ? 0 : 255;
  } else {
    // The line runs through (inLow, outLow) and (inHigh, outHigh). Example: StretchLevels(50, 200)
    // gives a slope of 1.7 and an offset of -85, so 100 maps to 85.
    const float slope = float(outHigh - outLow) / float(inHigh - inLow);
    const float offset = float(outLow) - float(inLow) * slope;
    for (int32_t i = 0; i < 256; ++i) table[i] = ClampByte(RoundEven(float(float(i) * slope + offset)));
  }
  ApplyLUT(table);
}

void TARGB8888::StretchLevels(int32_t a, int32_t b) { Levels(std::min(a, b), 0, std::max(a, b), 255); }

void TARGB8888::Gamma(float g) {
  if (Empty()) return;
  // A gamma near or below zero has no table; the smallest one darkens all but white.
  g = std::isnan(g) ? 1.0f : std::clamp(g, 1.0f / 256, 256.0f);
  uint8_t table[256];
  for (int32_t i = 0; i < 256; ++i)
    table[i] = ClampByte(RoundEven(float(std::pow(i / 255.0, 1.0 / g) * 255.0)));
  ApplyLUT(table);
}

void TARGB8888::ContrastBrightness(float brightness, float contrast) {
  if (Empty()) return;
  brightness = ClampFactor(brightness);
  contrast = ClampFactor(contrast);
  int32_t inLow = 0, outLow = 0, inHigh = 255, outHigh = 255;
  if (contrast > 0) {
    // Positive contrast pulls the input ends inward: 0.5 gives 63.5 and 191.5, which round half to
    // even to 64 and 192.
    inLow = RoundEven(127.0f * contrast);
    inHigh = RoundEven(255.0f - 127.0f * contrast);
  } else if (contrast < 0) {
    outLow = RoundEven(127.0f * contrast);
    outHigh = RoundEven(255.0f + 127.0f * contrast);
  }
  // Brightness shifts both output ends by brightness x 100.
  const int32_t b = RoundEven(brightness * 100.0f);
  Levels(inLow, outLow + b, inHigh, outHigh + b);
}

void TARGB8888::Saturation(float s) {
  if (Empty()) return;
  // Halves round toward zero, so -1.5 gives the near-grey k = 127, m = 1.
  const float weight = -ClampFactor(s) * 85.0f;
  const int32_t k = int32_t(weight < 0 ? std::floor(weight + 0.5f) : std::ceil(weight - 0.5f));
  // Example: s = 1 gives weight -85, k = -85 and m = 425.
  const int32_t m = 255 - 2 * k;
  SaturationRow(current_->pixels.data(), current_->pixels.size(), k, m);
}

void TARGB8888::ColorFilter(uint32_t colour, uint8_t mode) {
  // Only modes 2 to 7 build tables; every other mode leaves the image unchanged.
  if (Empty() || mode < 2 || mode > 7) return;
  const int32_t a = int32_t(colour >> 24);
  uint8_t tables[3][256];
  for (int32_t ch = 0; ch < 3; ++ch) {
    const int32_t c = int32_t(colour >> (16 - 8 * ch)) & 255;
    // Screen and the lighten family fade the colour toward black, multiply toward white.
    const int32_t faded = mode == 4 ? (255 * (255 - a) + c * a) / 255 : c * a / 255;
    for (int32_t v = 0; v < 256; ++v) {
      int32_t out = 0;
      switch (mode) {
      // Mode 2 mixes the value toward the colour by alpha, dividing by 256 through the shift.
      case 2: out = (v * (255 - a) + c * a) >> 8; break;
      // Example: v = 128 and faded = 128 give 128 + 128 - 64 = 192.
      case 3: out = faded + v - v * faded / 255; break;
      case 4: out = (v * faded) >> 8; break;
      case 5: out = std::abs(v - faded); break;
      case 6: out = std::max(v, faded); break;
      default: out = std::min(v, faded); break;
      }
      tables[ch][v] = ClampByte(out);
    }
  }
  ApplyRGBLUTs(this, tables[0], tables[1], tables[2]);
}

void TARGB8888::Flip(bool horizontal, bool vertical) {
  if (Empty() || (!horizontal && !vertical)) return;
  TPixelStore& store = *current_;
  // Rows are swapped top with bottom; the middle row of an odd height stays in place.
  if (vertical)
    for (int32_t y = 0; y < store.height / 2; ++y)
      std::swap_ranges(store.Row(y), store.Row(y) + store.width, store.Row(store.height - 1 - y));
  if (horizontal)
    for (int32_t y = 0; y < store.height; ++y) std::reverse(store.Row(y), store.Row(y) + store.width);
}

} // namespace vel
