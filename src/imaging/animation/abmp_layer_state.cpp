/*
 * Turns a layer's keys into one drawable state at a clock, and stacks a group's state onto a
 * layer's state. InterpolateLayer takes key k and the key after it and derives a fraction t from
 * their times. It copies the key's discrete fields, blends colours only when colourMode is 1, and
 * moves position, priority, angle and the source rectangle through InterpolateKeyValue using the
 * four keys around k. Angles become 1/4096 turns and rotated-type scales become 1/4096 units
 * before interpolating, so ComposeLayerState can add them as integers.
 */
#include "imaging/animation/abmp_layer_state.h"

#include "base/color.h"
#include "base/table_math.h"
#include "imaging/animation/abmp_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vel {
namespace {

// Half away from zero, held inside the int32 range.
int32_t Round(float v) {
  // 2147483520 is the largest float below 2^31, so adding 0.5 and casting stays inside int32; 2.5
  // gives 3 and -2.5 gives -3.
  v = std::clamp(v, -2147483520.0f, 2147483520.0f);
  return static_cast<int32_t>(v >= 0 ? v + 0.5f : v - 0.5f);
}

// Neighbours past either end repeat the end key, so with three keys and k = 2 both k + 1 and k + 2
// read key 2; n must be at least 1.
int32_t ClampKey(int32_t i, int32_t n) { return std::clamp(i, 0, n - 1); }

// Values of one field at the four keys around the clock.
struct TQuad {
  float p, k, n, nn;
};

// Spline modes need the key before and the key after the pair; other modes only read k and n.
template <typename F>
TQuad Quad(const TABMPLayer10& layer, int32_t k, F field) {
  const int32_t n = layer.keyCount;
  return {float(field(layer.keys[ClampKey(k - 1, n)])), float(field(layer.keys[k])),
          float(field(layer.keys[ClampKey(k + 1, n)])), float(field(layer.keys[ClampKey(k + 2, n)]))};
}

int32_t Interpolate(int32_t mode, const TQuad& q, float t, bool shake) {
  return InterpolateKeyValue(mode, q.p, q.k, q.n, q.nn, t, shake);
}

// A rectangle (four fields) by mode; mode 7 steps it in whole cells of its size.
void InterpolateRect(int32_t mode, const TQuad (&q)[4], float t, int32_t (&out)[4]) {
  // Mode 7 keeps the current key's size and moves in whole steps of that size, truncating toward
  // zero. With x = 0, x2 = 16 and the next x = 64 at t = 0.5: w = 16, 64 * 0.5 / 16 = 2 steps, so
  // the result is 32..48. A size of 0 counts as 1 so the division is defined.
  if (mode == 7) {
    const int32_t x = int32_t(q[0].k), y = int32_t(q[1].k);
    const int32_t w = std::max(std::abs(int32_t(q[2].k) - x), 1);
    const int32_t h = std::max(std::abs(int32_t(q[3].k) - y), 1);
    const int32_t dx = int32_t(q[0].n) - x, dy = int32_t(q[1].n) - y;
    out[0] = x + int32_t(float(dx) * t / float(w)) * w;
    out[1] = y + int32_t(float(dy) * t / float(h)) * h;
    out[2] = out[0] + w;
    out[3] = out[1] + h;
    return;
  }
  // Other modes move each edge on its own, with shake allowed for mode 6.
  for (int i = 0; i < 4; ++i) out[i] = Interpolate(mode, q[i], t, true);
}

} // namespace

// Modes 1 to 6 are linear, B-spline, ease-out, ease-in, Hermite and shaken ease-out; any other
// mode, 7 included, holds the from value. The shake adds TableRandom(40) - 20 scaled by 1 - t, so
// it fades out as the next key is reached.
int32_t InterpolateKeyValue(int32_t mode, float prev, float from, float to, float next, float t, bool shake) {
  switch (mode) {
  case 1: return Round(LinearInterpolate(from, to, t));
  case 2: return Round(BSplineInterpolate(prev, from, to, next, t));
  case 3: return Round(EaseOutInterpolate(from, to, t));
  case 4: return Round(EaseInInterpolate(from, to, t));
  case 5: return Round(HermiteInterpolate(prev, from, to, next, t, 1.0f, 1.0f));
  case 6: {
    const float eased = EaseOutInterpolate(from, to, t);
    return Round(shake ? eased + float(TableRandom(40) - 20) * (1.0f - t) : eased);
  }
  default: return Round(from);
  }
}

ABMPLayerState InterpolateLayer(const TABMPLayer10& layer, int32_t k, int32_t clock) {
  const ABMPKeyRecord& key = layer.keys[k];
  const int32_t kn = ClampKey(k + 1, layer.keyCount);
  const ABMPKeyRecord& next = layer.keys[kn];
  // t stays 0 when both keys share a time, which includes the last key, since kn clamps to k
  // there. The int64 subtraction cannot overflow. With keys at 1000 and 3000 and clock 1500, t =
  // 0.25.
  float t = 0;
  if (next.time != key.time)
    t = std::clamp(float(int64_t(clock) - key.time) / float(int64_t(next.time) - key.time), 0.0f, 1.0f);

  ABMPLayerState s;
  s.drawType = key.drawType;
  s.image = key.image;
  s.image2 = key.image2;
  s.action = key.action;
  for (int i = 0; i < 4; ++i) s.args[i] = key.args[i];
  // Stored blends 1..6 map to 3..8; anything else becomes 2.
  s.blendMode = key.blend >= 1 && key.blend <= 6 ? uint8_t(key.blend + 2) : 2;

  if (key.colourMode == 1) {
    // t = 0.5 gives a = 127, so opacity from 255 to 0 lands at 255 * 128 / 255 = 128.
    const uint32_t a = uint32_t(t * 255.0f);
    s.addColour = ColorBlend(key.addColour, next.addColour, a);
    s.mulColour = ColorBlend(key.mulColour, next.mulColour, a);
    s.opacity = int32_t((key.opacity * (255 - a) + next.opacity * a) / 255);
  } else {
    s.addColour = key.addColour;
    s.mulColour = key.mulColour;
    s.opacity = key.opacity;
  }

  const int32_t mode = key.positionMode;
  int32_t rect[4];
  // A scale of 150 percent becomes 150 * 4096 / 100 = 6144.
  if (key.drawType == 4) {
    // Centre by the mode; scales in 1/4096 from percent, never shaken.
    rect[0] = Interpolate(mode, Quad(layer, k, [](const ABMPKeyRecord& r) { return r.rect[0]; }), t, true);
    rect[1] = Interpolate(mode, Quad(layer, k, [](const ABMPKeyRecord& r) { return r.rect[1]; }), t, true);
    rect[2] = Interpolate(mode, Quad(layer, k, [](const ABMPKeyRecord& r) { return r.rect[2] * 4096 / 100; }), t,
                          false);
    rect[3] = Interpolate(mode, Quad(layer, k, [](const ABMPKeyRecord& r) { return r.rect[3] * 4096 / 100; }), t,
                          false);
  } else {
    const TQuad q[4] = {Quad(layer, k, [](const ABMPKeyRecord& r) { return r.rect[0]; }),
                        Quad(layer, k, [](const ABMPKeyRecord& r) { return r.rect[1]; }),
                        Quad(layer, k, [](const ABMPKeyRecord& r) { return r.rect[2]; }),
                        Quad(layer, k, [](const ABMPKeyRecord& r) { return r.rect[3]; })};
    InterpolateRect(mode, q, t, rect);
  }
  s.x = rect[0];
  s.y = rect[1];
  s.x2 = rect[2];
  s.y2 = rect[3];
  // Priority and angle are never shaken. 90 degrees becomes 90 * 4096 / 360 = 1024.
  s.priority = Interpolate(mode, Quad(layer, k, [](const ABMPKeyRecord& r) { return r.priority; }), t, false);
  s.angle =
      Interpolate(mode, Quad(layer, k, [](const ABMPKeyRecord& r) { return r.angle * 4096 / 360; }), t, false);

  const TQuad sq[4] = {Quad(layer, k, [](const ABMPKeyRecord& r) { return r.source[0]; }),
                       Quad(layer, k, [](const ABMPKeyRecord& r) { return r.source[1]; }),
                       Quad(layer, k, [](const ABMPKeyRecord& r) { return r.source[2]; }),
                       Quad(layer, k, [](const ABMPKeyRecord& r) { return r.source[3]; })};
  int32_t src[4];
  // The source rectangle follows its own sourceMode, so mode 7 can step a frame window across a
  // picture while the position moves by another mode.
  InterpolateRect(key.sourceMode, sq, t, src);
  s.srcLeft = src[0];
  s.srcTop = src[1];
  s.srcRight = src[2];
  s.srcBottom = src[3];

  // Movie time and time2 are linear whatever the modes say.
  s.movieTime = Round(LinearInterpolate(float(key.movieTime), float(next.movieTime), t));
  s.time2 = Round(LinearInterpolate(float(key.time2), float(next.time2), t));
  return s;
}

// For type 4, x2 and y2 are scales, so the group's offset is not added to them. Both source edges
// move by the group's left and top, which keeps the source size. Opacities multiply: 128 under 128
// gives 64.
void ComposeLayerState(ABMPLayerState& s, const ABMPLayerState& top) {
  s.x += top.x;
  s.y += top.y;
  if (s.drawType != 4) {
    s.x2 += top.x;
    s.y2 += top.y;
  }
  s.angle += top.angle;
  s.priority += top.priority;
  s.srcLeft += top.srcLeft;
  s.srcRight += top.srcLeft;
  s.srcTop += top.srcTop;
  s.srcBottom += top.srcTop;
  s.addColour = ColorAdd(s.addColour, top.addColour);
  s.mulColour = ColorMultiply(s.mulColour, top.mulColour);
  s.opacity = s.opacity * top.opacity / 255;
}

} // namespace vel
