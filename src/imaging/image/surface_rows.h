#pragma once
#include <cstdint>

// Row converters of the surface writers: `count` pixels 0xAARRGGBB from source
// into surface memory at out (any alignment). The plain names run the best
// vector form of this machine and give the same bytes as the scalar forms.

namespace vel {

// ((p shr 8) and 0xF800) or ((p shr 5) and 0x07E0) or ((p shr 3) and 0x001F)
void SurfaceRow565(const uint32_t* source, uint8_t* out, int32_t count);
void SurfaceRow565Scalar(const uint32_t* source, uint8_t* out, int32_t count);
// ((p shr 9) and 0x7C00) or ((p shr 6) and 0x03E0) or ((p shr 3) and 0x001F)
void SurfaceRow555(const uint32_t* source, uint8_t* out, int32_t count);
void SurfaceRow555Scalar(const uint32_t* source, uint8_t* out, int32_t count);
// The bytes B, G, R of each pixel.
void SurfaceRow24(const uint32_t* source, uint8_t* out, int32_t count);
void SurfaceRow24Scalar(const uint32_t* source, uint8_t* out, int32_t count);
// p or 0xFF000000
void SurfaceRow32(const uint32_t* source, uint8_t* out, int32_t count);
void SurfaceRow32Scalar(const uint32_t* source, uint8_t* out, int32_t count);

} // namespace vel
