#pragma once
#include <cstddef>
#include <cstdint>

namespace vel {

class TStream;

// Receives a JPEG's rows as they are decoded. Begin may refuse the picture,
// which ends the decoding.
class TJpegRowSink {
public:
  static constexpr int32_t kGrey = 3;   // one byte per pixel
  static constexpr int32_t kColour = 6; // three bytes per pixel: blue, green, red

  virtual ~TJpegRowSink() = default;
  virtual bool Begin(int32_t width, int32_t height, int32_t format) = 0;
  virtual void GreyRow(const uint8_t* row, int32_t y) = 0;
  virtual void ColourRow(const uint8_t* row, int32_t y) = 0;
};

// Decodes a JPEG at full scale and hands each row to a sink. False for no or
// empty data and when the sink refuses the picture; a JPEG the library
// rejects (or one too large to allocate) throws EImageError with its message.
class TJpegLoader {
public:
  bool Decode(TStream* stream, TJpegRowSink& sink);
  bool Decode(const uint8_t* data, size_t size, TJpegRowSink& sink);
};

} // namespace vel
