/*
 * Decodes animation key records from little-endian byte blocks. The current layout is read field
 * by field at fixed offsets. The older layout is converted: its single type code becomes a draw
 * type and blend, and its colour word is split into opacity and an add or multiply colour,
 * sometimes borrowing the previous key's RGB.
 */
#include "imaging/animation/abmp_key.h"

namespace vel {
namespace {

int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
struct TOldType {
  uint8_t drawType;
  uint8_t blend;
};

// Code 3 gives draw type 2 with blend 2, code 16 gives draw type 1 with blend 2; unlisted codes
// give 0 and 0.
TOldType OldTypeCode(uint8_t code) {
  switch (code) {
  case 1: case 5: case 6: case 7: return {2, 0};
  case 2: case 3: case 4: return {2, uint8_t(code - 1)};
  case 8: case 14: return {1, 0};
  case 15: case 16: case 17: return {1, uint8_t(code - 14)};
  case 9: case 13: return {3, 0};
  case 10: case 11: case 12: return {3, uint8_t(code - 9)};
  case 18: return {5, 0};
  case 19: return {6, 0};
  default: return {0, 0};
  }
}

bool MultipliesColour(uint8_t code) { return code == 6 || code == 8 || (code >= 14 && code <= 17); }

} // namespace

// Reads at least 57 bytes; bytes 46, 47, 49 and 50 are not used.
ABMPKeyRecord ReadABMPKey(const uint8_t* b) {
  ABMPKeyRecord k;
  k.time = static_cast<int32_t>(Get32(b));
  k.drawType = b[4];
  k.blend = b[5];
  k.image = b[6];
  k.image2 = b[7];
  for (int i = 0; i < 4; ++i) k.source[i] = Get16(b + 8 + 2 * i);
  k.movieTime = static_cast<int32_t>(Get32(b + 16));
  k.time2 = static_cast<int32_t>(Get32(b + 20));
  for (int i = 0; i < 4; ++i) k.rect[i] = Get16(b + 24 + 2 * i);
  k.priority = Get16(b + 32);
  k.angle = Get16(b + 34);
  k.addColour = Get32(b + 36);
  k.mulColour = Get32(b + 40);
  k.opacity = b[44];
  k.sourceMode = b[45];
  k.positionMode = b[48];
  k.colourMode = b[51];
  k.action = b[52];
  for (int i = 0; i < 4; ++i) k.args[i] = b[53 + i];
  return k;
}

// Both blocks use the older layout and must hold at least 32 bytes.
ABMPKeyRecord ConvertABMP7Key(const uint8_t* key, const uint8_t* prev) {
  ABMPKeyRecord k;
  k.time = static_cast<int32_t>(Get32(key));
  for (int i = 0; i < 4; ++i) k.source[i] = Get16(key + 4 + 2 * i);
  for (int i = 0; i < 4; ++i) k.rect[i] = Get16(key + 12 + 2 * i);
  k.priority = Get16(key + 20);
  const uint8_t code = key[26];
  const TOldType type = OldTypeCode(code);
  k.drawType = type.drawType;
  k.blend = type.blend;
  k.sourceMode = key[27];
  k.positionMode = key[28];
  k.colourMode = key[29];
  k.action = key[30];
  k.args[0] = key[31];

  // The opacity is the key's own; its code decides where the RGB goes, and an
  // interpolating previous key that did not use its colour lends its RGB.
  const uint32_t own = Get32(key + 22);
  const uint8_t prevCode = prev[26];
  // Borrowing needs the previous key's colour mode byte set and its code neither 5 nor a
  // multiplying code.
  const bool borrow = prev[29] != 0 && prevCode != 5 && !MultipliesColour(prevCode);
  const uint32_t rgb = (borrow ? Get32(prev + 22) : own) & 0xFFFFFF;
  k.opacity = uint8_t(own >> 24);
  k.addColour = code == 5 ? rgb : 0;
  // For a colour word 0x80112233 with code 8 and no borrowing: opacity 0x80, add colour 0,
  // multiply colour 0x112233; code 5 instead gives add colour 0x112233 and multiply colour
  // 0xFFFFFF.
  k.mulColour = MultipliesColour(code) ? rgb : 0xFFFFFF;
  return k;
}

} // namespace vel
