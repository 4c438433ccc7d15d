#pragma once
#include <algorithm>
#include <cstdint>

// Scalar reference forms of the pixel kernels. Every vector form must give
// exactly these bytes. Channels are handled as signed 16-bit values 0 .. 255;
// ">>" on a negative value is an arithmetic shift (floor division).

namespace vel {

// Blend mode numbers shared by the draw family, the colour filters and the draw list.
enum BlendMode : int32_t {
  bmCopy = 1,
  bmNormal = 2,
  bmScreen = 3,
  bmMultiply = 4,
  bmDifference = 5,
  bmLighten = 6,
  bmDarken = 7,
  bmAdd = 8,
};

// The kernel a mode draws with: mode and 127, where 0 and 9 .. 127 copy.
inline int32_t BlendKernelForMode(int32_t mode) {
  int32_t kernel = mode & 127;
  return kernel >= bmCopy && kernel <= bmAdd ? kernel : int32_t(bmCopy);
}

inline int32_t Channel(uint32_t p, int shift) { return int32_t((p >> shift) & 255u); }

inline int32_t Mix(int32_t x, int32_t y, int32_t k) { return x + (((y - x) * k) >> 7); }

// One channel of kernel K; c is the channel's bit offset (24 = alpha).
template <int32_t K>
inline int32_t BlendChannel(int32_t s, int32_t d, int32_t sa, int32_t k, int c) {
  if constexpr (K == bmNormal) return Mix(s, d, k);
  if constexpr (K == bmScreen) {
    int32_t sw = (s * sa) >> 8;
    return std::min(255, sw + d - ((sw * d) >> 8));
  }
  if constexpr (K == bmMultiply) return Mix((s * d) >> 8, d, k);
  if constexpr (K == bmDifference) {
    // The alpha channel mixes the source alpha toward 0.
    int32_t x = c == 24 ? sa : (s > d ? s - d : d - s);
    int32_t target = c == 24 ? 0 : d;
    return Mix(x, target, k);
  }
  if constexpr (K == bmLighten) return Mix(std::max(s, d), d, k);
  if constexpr (K == bmDarken) return Mix(std::min(s, d), d, k);
  if constexpr (K == bmAdd) return std::min(255, ((s * sa) >> 8) + d);
  return s;
}

// Kernel K of source pixel s (after the source stage) over destination pixel d.
template <int32_t K>
inline uint32_t BlendPixel(uint32_t s, uint32_t d) {
  if constexpr (K == bmCopy) return s;
  int32_t sa = Channel(s, 24);
  int32_t k = (255 - sa) >> 1;
  uint32_t result = 0;
  for (int c = 0; c < 32; c += 8) {
    int32_t v = BlendChannel<K>(Channel(s, c), Channel(d, c), sa, k, c);
    result |= uint32_t(std::clamp(v, 0, 255)) << c;
  }
  return result;
}

inline uint32_t BlendPixel(int32_t kernel, uint32_t s, uint32_t d) {
  switch (kernel) {
  case bmNormal: return BlendPixel<bmNormal>(s, d);
  case bmScreen: return BlendPixel<bmScreen>(s, d);
  case bmMultiply: return BlendPixel<bmMultiply>(s, d);
  case bmDifference: return BlendPixel<bmDifference>(s, d);
  case bmLighten: return BlendPixel<bmLighten>(s, d);
  case bmDarken: return BlendPixel<bmDarken>(s, d);
  case bmAdd: return BlendPixel<bmAdd>(s, d);
  default: return s;
  }
}

// The colour stage every drawn source pixel passes before its kernel: a
// multiply by mulColour's RGB and the opacity (as alpha), then a saturating
// add of addColour's RGB. Either step is left out when it would change nothing
// by its formula's shape (all weights 255, or nothing to add).
struct TSourceStage {
  uint32_t mul = 0xFFFFFFFFu;
  uint32_t add = 0;

  TSourceStage() = default;
  TSourceStage(uint32_t addColour, uint32_t mulColour, int32_t opacity)
      : mul((mulColour & 0xFFFFFFu) | (uint32_t(opacity) << 24)), add(addColour & 0xFFFFFFu) {}

  bool Multiplies() const { return mul != 0xFFFFFFFFu; }
  bool Adds() const { return add != 0; }
};

inline uint32_t MultiplyStage(uint32_t s, uint32_t m) {
  uint32_t result = 0;
  for (int c = 0; c < 32; c += 8) result |= ((((s >> c) & 255u) * ((m >> c) & 255u)) >> 8) << c;
  return result;
}

inline uint32_t AddStage(uint32_t s, uint32_t a) {
  uint32_t result = 0;
  for (int c = 0; c < 32; c += 8) result |= std::min(((s >> c) & 255u) + ((a >> c) & 255u), 255u) << c;
  return result;
}

inline uint32_t ApplySourceStage(uint32_t s, const TSourceStage& stage) {
  if (stage.Multiplies()) s = MultiplyStage(s, stage.mul);
  if (stage.Adds()) s = AddStage(s, stage.add);
  return s;
}

// The threshold mix of masked drawing: sources whose alpha is at or below the
// threshold win, those 32 or more above it leave (almost all of) d.
// Thresholds below -32 or above 255 act as -32 and 255, so the threshold is held there.
inline int32_t MaskThreshold(int32_t level) {
  return int32_t(std::clamp<int64_t>(int64_t(level) * 288 / 255 - 32, -32, 255));
}

inline uint32_t ThresholdMix(uint32_t s, uint32_t d, int32_t threshold) {
  int32_t w = std::min(255, std::max(0, (Channel(s, 24) - threshold) * 8)) >> 1;
  uint32_t result = 0;
  for (int c = 0; c < 32; c += 8) result |= uint32_t(Mix(Channel(s, c), Channel(d, c), w)) << c;
  return result;
}

// a + (b - a) * w / 128 per channel, w = (255 - alpha) / 2 with alpha 0 .. 255.
inline uint32_t DirectMix(uint32_t a, uint32_t b, int32_t w) {
  uint32_t result = 0;
  for (int c = 0; c < 32; c += 8) result |= uint32_t(Mix(Channel(a, c), Channel(b, c), w)) << c;
  return result;
}

inline uint32_t AveragePixel(uint32_t s, uint32_t d) { return ((s >> 1) & 0x7F7F7F7Fu) + ((d >> 1) & 0x7F7F7F7Fu); }

} // namespace vel
