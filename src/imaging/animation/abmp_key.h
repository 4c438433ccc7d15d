#pragma once
#include <array>
#include <cstdint>

namespace vel {

// One key of an animation layer, as stored (57 bytes, little-endian).
struct ABMPKeyRecord {
  int32_t time = 0;        // ms from the start of the motion
  uint8_t drawType = 0;    // 0 nothing, 1 fill, 2 picture, 3 stretched, 4 rotated, 5 after-image, 6 hit area
  uint8_t blend = 0;       // 1..6 screen, multiply, difference, lighten, darken, add; else normal
  uint8_t image = 0;       // index into the Image container
  uint8_t image2 = 0;
  std::array<int16_t, 4> source{}; // left, top, right, bottom; all 0 = the whole picture
  int32_t movieTime = 0;
  int32_t time2 = 0;
  std::array<int16_t, 4> rect{}; // x, y, x2, y2; for type 4 centre x, y and scales in percent
  int16_t priority = 0;
  int16_t angle = 0; // degrees
  uint32_t addColour = 0;
  uint32_t mulColour = 0xFFFFFF; // also the fill colour of type 1
  uint8_t opacity = 255;
  uint8_t sourceMode = 0;   // interpolation of the source rectangle
  uint8_t positionMode = 0; // interpolation of position, size or scale, priority and angle
  uint8_t colourMode = 0;   // 1 interpolates colours and opacity linearly
  uint8_t action = 0;
  std::array<uint8_t, 4> args{};
};

constexpr int32_t kABMPKeySize = 57;
constexpr int32_t kABMP7KeySize = 32;

ABMPKeyRecord ReadABMPKey(const uint8_t* bytes);

// The packed key of the older format, turned into a key record. prev is the
// layer's previous packed key (the key itself for the first one); it decides
// where the colour comes from.
ABMPKeyRecord ConvertABMP7Key(const uint8_t* key, const uint8_t* prev);

} // namespace vel
