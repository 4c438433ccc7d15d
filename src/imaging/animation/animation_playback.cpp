/*
 * Steps and draws the current motion of a TAnimationBmp. Advance cuts elapsed time into slices of
 * at most 50 ms for Tick. Tick spends each layer's wait, moves its clock, clamps it to the last
 * key and runs the key found there: jumps and motion switches on every slice, waits and sounds
 * only when the key or the motion changes. Draw walks the layers in order. For each one,
 * ComputeLayerState interpolates its state and composes it with the group stack that mode-1 and
 * mode-2 layers open and close. Draw then either records hit areas or queues draw calls.
 */
#include "base/saturate.h"
#include "base/sjis_text.h"
#include "base/system_data.h"
#include "base/table_math.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/draw/draw_list.h"

#include <algorithm>

namespace vel {
namespace {

// The time of key a of a jump; a key past the layer's last one means the last.
int32_t JumpTime(const TABMPLayer10& layer, int32_t a) {
  // Needs keyCount of at least 1, which Tick ensures by skipping keyless layers; with 4 keys, a of
  // 9 uses key 3.
  return layer.keys[size_t(std::min(a, layer.keyCount - 1))].time;
}

} // namespace

void TAnimationBmp::Advance(int32_t ms) {
  // 120 ms runs slices of 50, 50 and 20; zero or negative ms runs none but still rebuilds the hit
  // stack.
  for (int32_t remaining = ms; remaining > 0; remaining -= 50) Tick(std::min(50, remaining));
  // Hits are rebuilt on every Advance, so areas of a previous motion or time never linger.
  hits_.Clear();
  // Only hit-area keys fill the hit stack: a motion without them needs no pass.
  if (MotionHasHitAreas()) Draw(nullptr, 0, 0, 0, 255, -1, true);
}

void TAnimationBmp::Tick(int32_t slice) {
  TABMPMotion10* motion = CurrentMotion();
  // Layers past MaxLayers are not ticked, and no current motion means no layers.
  const size_t layerCount = motion ? std::min(motion->layers.size(), size_t(MaxLayers)) : 0;
  for (size_t i = 0; i < layerCount; ++i) {
    const TABMPLayer10& layer = *motion->layers[i];
    // A keyless layer keeps its clock and never forces the clocks to be allocated.
    if (layer.keyCount == 0) continue;
    TLayerClocks& c = Clocks();
    const int32_t last = layer.LastKeyTime();
    // A layer at its last key's time is done: no wait, jump or sound of it runs again.
    if (c.clock[i] == last) continue;
    // The slice first uses up the wait, and only the rest moves the clock. Wait 80 with slice 50
    // leaves wait 30; wait 30 with slice 50 moves the clock by 20. int64 keeps the subtraction
    // from overflowing.
    if (int64_t(c.wait[i]) - slice > 0) {
      c.wait[i] -= slice;
    } else {
      c.clock[i] = SaturateToInt32(int64_t(c.clock[i]) + slice - c.wait[i]);
      c.wait[i] = 0;
    }
    // A clock never passes the layer's last key time.
    c.clock[i] = std::min(c.clock[i], last);
    const int32_t k = layer.FindKey(c.clock[i]);
    // Before the first key no action runs and lastKey is left as it was.
    if (k < 0) continue;
    const ABMPKeyRecord& key = layer.keys[size_t(k)];
    // over is how far the clock ran past the key; carrying it into a jump loses no time. A key at
    // 1000 with the clock at 1020, jumping to a key at 200, gives 220.
    const int64_t over = int64_t(c.clock[i]) - key.time;
    const int32_t a1 = key.args[0], a2 = key.args[1], a3 = key.args[2];

    switch (key.action) {
    // Action 1 always jumps to key a1.
    case 1: c.clock[i] = SaturateToInt32(JumpTime(layer, a1) + over); break;
    case 4:
      // Action 4 jumps to key a1 only while the voice level is above a2.
      if (VoiceLevelAbove(a2)) c.clock[i] = SaturateToInt32(JumpTime(layer, a1) + over);
      break;
    case 5:
      // Action 5 switches to motion a1; even if a1 is invalid and SetMotion does nothing, every
      // clock is then shifted by over. The rest of the slice is dropped and the motion marked as
      // seen.
      SetMotion(a1);
      for (int32_t& t : c.clock) t = SaturateToInt32(t + over);
      previousMotion_ = motion_;
      return;
    case 7:
      // Action 7 sends every layer to its last key time, so IsFinished becomes true and later
      // layers of this slice skip at the done check.
      for (size_t j = 0; j < layerCount; ++j) c.clock[j] = motion->layers[j]->LastKeyTime();
      break;
    case 12:
      // Action 12 sets every clock to a1 seconds plus over, clears every wait and drops the rest
      // of the slice.
      c.clock.fill(SaturateToInt32(a1 * 1000 + over));
      c.wait.fill(0);
      previousMotion_ = motion_;
      return;
    default: break;
    }

    // Entry actions run only when the key is newly reached or the motion changed since the last
    // slice.
    if (motion_ != previousMotion_ || k != c.lastKey[i]) {
      switch (key.action) {
      // Actions 3 and 6 wait in seconds of a1, random or fixed; 9 and 10 do the same in units of
      // 10 ms.
      case 3: c.wait[i] = TableRandom(a1 * 1000); break;
      case 6: c.wait[i] = a1 * 1000; break;
      // Action 8 plays sound a1 at volume a2, where 0 means 255, looping when a3 is non-zero.
      case 8: PlayKeySound(a1, a2 == 0 ? 255 : a2, a3 != 0); break;
      case 9: c.wait[i] = TableRandom(a1 * 10); break;
      case 10: c.wait[i] = a1 * 10; break;
      case 11: StopKeySound(); break;
      default: break;
      }
    }
    // Keeps these entry actions from repeating while the clock stays within this key.
    c.lastKey[i] = k;
  }
  previousMotion_ = motion_;
}

ABMPLayerState TAnimationBmp::ComputeLayerState(int32_t i, int32_t x, int32_t y, int32_t priority,
                                                int32_t opacity, bool hitMode) {
  const TABMPMotion10* motion = CurrentMotion();
  // No motion or a layer out of range gives the all-zero state, whose drawType 0 draws nothing.
  if (!motion || i < 0 || i >= MaxLayers || size_t(i) >= motion->layers.size()) return {};
  const TABMPLayer10& layer = *motion->layers[size_t(i)];
  const int32_t k = layer.FindKey(LayerTime(i));
  // Group opening and closing layers (mode 1 and 2) skip these early returns, so the stack is
  // pushed and popped even when they draw nothing.
  if (layer.mode != 1 && layer.mode != 2) {
    if (k < 0 || layer.keys[size_t(k)].drawType == 0) return {};
    // In hit mode only hit-area keys (drawType 6) survive.
    if (hitMode && layer.keys[size_t(k)].drawType != 6) return {};
  }

  ABMPLayerState s;
  // A group layer before its first key keeps the all-zero state.
  if (k >= 0) s = InterpolateLayer(layer, k, LayerTime(i));
  // An all-zero source rectangle on a picture draw (types 2 to 4) is taken as the whole picture;
  // the index is checked only against the upper bound.
  if (s.drawType >= 2 && s.drawType <= 4 && s.srcLeft == 0 && s.srcTop == 0 && s.srcRight == 0 &&
      s.srcBottom == 0 && s.image < int32_t(image_.items.size())) {
    if (const TARGB8888* picture = image_.items[size_t(s.image)]->GetImage()) {
      s.srcRight = picture->GetWidth();
      s.srcBottom = picture->GetHeight();
    }
  }
  // On a rotated draw x2 and y2 are not positions and skip the offset below; a pair of zeros
  // becomes 4096 each.
  if (s.drawType == 4 && s.x2 == 0 && s.y2 == 0) s.x2 = s.y2 = 4096;

  switch (layer.mode) {
  case 1: {
    // The opening layer is drawn composed with its own enclosing group once,
    // and its state becomes the group's for the layers after it.
    ABMPLayerState pushed = s;
    if (!keyStack_.Empty()) ComposeLayerState(s, keyStack_.Top());
    keyStack_.Push(pushed);
    break;
  }
  case 2:
    if (!keyStack_.Empty()) ComposeLayerState(s, keyStack_.Top());
    keyStack_.Pop();
    break;
  default:
    if (!keyStack_.Empty()) ComposeLayerState(s, keyStack_.Top());
    break;
  }

  s.x += x;
  s.y += y;
  // A rotated draw's x2 and y2 are not moved by the offset, for the same reason.
  if (s.drawType != 4) {
    s.x2 += x;
    s.y2 += y;
  }
  s.priority += priority;
  // Opacity is scaled by the caller's: 200 at an opacity of 128 gives 100.
  s.opacity = s.opacity * opacity / 255;
  return s;
}

void TAnimationBmp::DrawTo(TARGB8888CellDraw& cellDraw, int32_t x, int32_t y, int32_t priority, int32_t opacity) {
  Draw(&cellDraw, x, y, priority, opacity, -1, false);
}

void TAnimationBmp::Draw(TARGB8888CellDraw* cellDraw, int32_t x, int32_t y, int32_t priority, int32_t opacity,
                         int32_t layerTime, bool hitMode) {
  // Each pass starts with an empty stack, so a group left open by the last pass does not carry
  // over.
  keyStack_.Clear();
  // A layerTime of -1 keeps the clocks; any other value sets every clock, and 0 is skipped when no
  // clocks exist because they already read 0.
  if (layerTime != -1 && (clocks_ || layerTime != 0)) Clocks().clock.fill(layerTime);
  const TABMPMotion10* motion = CurrentMotion();
  const size_t layerCount = motion ? std::min(motion->layers.size(), size_t(MaxLayers)) : 0;
  for (size_t i = 0; i < layerCount; ++i) {
    ABMPLayerState s = ComputeLayerState(int32_t(i), x, y, priority, opacity, hitMode);
    if (s.drawType == 0) continue;
    if (hitMode) {
      // Hit mode only records hit areas and never queues drawing.
      if (s.drawType == 6) hits_.Push(s.x, s.y, s.x2, s.y2, s.priority);
      continue;
    }
    // Without a cell draw, nothing is queued outside hit mode.
    if (!cellDraw) continue;
    const TARGB8888* picture =
        s.image < int32_t(image_.items.size()) ? image_.items[size_t(s.image)]->GetImage() : nullptr;
    const std::string& name = motion->layers[i]->layerName;
    // Names starting with '*' are searched in lower case for markers anywhere in the name.
    if (!name.empty() && name[0] == '*') {
      const std::string lower = SJISLowerCase(name);
      if (lower.find("*message") != std::string::npos || lower.find("*mesalpha") != std::string::npos)
        s.opacity = s.opacity * SystemConfig.MessageAlpha / 255;
      // The message surface replaces the picture only when the owner enabled it.
      if (lower.find("*messurface") != std::string::npos && useMessageSurface_) picture = messageSurface_;
    }
    switch (s.drawType) {
    // drawType 1 fills, 2 draws unscaled, 3 stretches, 4 rotates and 5 adds an afterimage.
    case 1:
      cellDraw->AddFillRGB(s.x, s.y, s.x2, s.y2, s.priority, 0, s.opacity, s.addColour, s.mulColour, s.blendMode);
      break;
    case 2:
      cellDraw->AddDraw(s.x, s.y, s.srcLeft, s.srcTop, s.srcRight, s.srcBottom, s.priority, 0, picture, s.movieTime,
                        s.opacity, s.addColour, s.mulColour, s.blendMode);
      break;
    case 3:
      cellDraw->AddStretch(s.x, s.y, s.x2, s.y2, s.srcLeft, s.srcTop, s.srcRight, s.srcBottom, s.priority, 0,
                           picture, s.movieTime, s.opacity, s.addColour, s.mulColour, s.blendMode);
      break;
    case 4:
      cellDraw->AddRotated(s.x, s.y, s.x2, s.y2, s.srcLeft, s.srcTop, s.srcRight, s.srcBottom, s.priority, s.angle,
                           picture, s.movieTime, s.opacity, s.addColour, s.mulColour, s.blendMode);
      break;
    case 5: cellDraw->AddAfterImage(); break;
    default: break;
    }
  }
}

} // namespace vel
