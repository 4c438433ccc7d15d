#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "imaging/image/argb_image.h"

namespace vel::test {

// A w x h picture filled with one colour.
inline void MakePicture(TARGB8888& image, int32_t w, int32_t h, uint32_t colour) {
  image.SetSize(w, h);
  std::fill(image.Store()->pixels.begin(), image.Store()->pixels.end(), colour);
  image.UpdateHasAlpha();
}

// A w x h picture of random pixels; about a quarter of them fully transparent
// and a quarter opaque, so that pair skipping and both mix ends are exercised.
inline void MakeRandomPicture(TARGB8888& image, int32_t w, int32_t h, std::mt19937& rng) {
  image.SetSize(w, h);
  for (uint32_t& p : image.Store()->pixels) {
    uint32_t v = rng();
    switch (v & 3) {
    case 0: p = v & 0x00FFFFFFu; break;
    case 1: p = v | 0xFF000000u; break;
    default: p = v; break;
    }
  }
  image.UpdateHasAlpha();
}

inline uint32_t Pixel(const TARGB8888& image, int32_t x, int32_t y) { return image.Store()->Row(y)[x]; }

} // namespace vel::test
