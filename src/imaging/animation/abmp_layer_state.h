#pragma once
#include <cstdint>

namespace vel {

class TABMPLayer10;

// The state of one layer at its clock; all zero draws nothing.
struct ABMPLayerState {
  uint8_t drawType = 0;
  uint8_t blendMode = 0;
  int32_t image = 0;
  int32_t image2 = 0;
  int32_t srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;
  int32_t movieTime = 0;
  int32_t time2 = 0;
  int32_t x = 0, y = 0, x2 = 0, y2 = 0; // type 4: centre and scales in 1/4096
  int32_t priority = 0;
  int32_t angle = 0; // 1/4096 turn
  uint32_t addColour = 0;
  uint32_t mulColour = 0;
  int32_t opacity = 0;
  uint8_t action = 0;
  int32_t args[4] = {};
};

// One value of mode m between the keys around t (0..1), rounded; scalar
// values take plain ease-out for mode 6.
int32_t InterpolateKeyValue(int32_t mode, float prev, float from, float to, float next, float t, bool shake);

// The layer's own state at clock, before any group or draw offset: from key
// k = FindKey(clock) toward the next key. k must be a key of the layer.
ABMPLayerState InterpolateLayer(const TABMPLayer10& layer, int32_t k, int32_t clock);

// Adds the group state top to state: position (and the far corner unless the
// type is rotated), angle, priority, source origin; colours and opacity mixed.
void ComposeLayerState(ABMPLayerState& state, const ABMPLayerState& top);

} // namespace vel
