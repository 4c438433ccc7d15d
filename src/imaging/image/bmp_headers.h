#pragma once
#include <cstdint>

namespace vel {

class TStream;

// Writes the file and info headers of an uncompressed, bottom-up Windows BMP
// whose pixel rows (imageSize bytes) follow the headers at once.
void WriteBmpHeaders(TStream& stream, int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t imageSize);

} // namespace vel
