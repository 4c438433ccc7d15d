/*
 * Plain loop forms of the surface row converters. The vector forms also use them for their last
 * pixels, so these formulas set the bytes every form writes. Each output goes through memcpy or
 * single bytes, so out may have any alignment.
 */
#include "imaging/image/surface_rows.h"

#include <cstring>

namespace vel {

namespace {

// Keeps the low 16 bits of v and stores them in the machine's byte order.
void Store16(uint8_t* out, uint32_t v) {
  const auto word = uint16_t(v);
  std::memcpy(out, &word, 2);
}

} // namespace

void SurfaceRow565Scalar(const uint32_t* source, uint8_t* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t p = source[i];
    Store16(out + 2 * i, ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
  }
}

void SurfaceRow555Scalar(const uint32_t* source, uint8_t* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t p = source[i];
    Store16(out + 2 * i, ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
  }
}

void SurfaceRow24Scalar(const uint32_t* source, uint8_t* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t p = source[i];
    // Bytes 0, 1 and 2 of a 0xAARRGGBB pixel are blue, green and red; alpha is dropped.
    out[3 * i] = uint8_t(p);
    out[3 * i + 1] = uint8_t(p >> 8);
    out[3 * i + 2] = uint8_t(p >> 16);
  }
}

void SurfaceRow32Scalar(const uint32_t* source, uint8_t* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // Alpha is forced to 255, whatever the source held.
    const uint32_t p = source[i] | 0xFF000000u;
    std::memcpy(out + 4 * i, &p, 4);
  }
}

} // namespace vel
