// Decodes arbitrary bytes with the JPEG row loader. Refusals (an exception)
// are expected; an accepted picture must deliver each of its rows once, in
// order, in the format it announced.
#include "imaging/image/argb_image.h"
#include "imaging/image/jpeg_loader.h"

#include <cstdint>
#include <cstdlib>

namespace {

class TCheckingSink final : public vel::TJpegRowSink {
public:
  bool Begin(int32_t width, int32_t height, int32_t format) override {
    if (begun_ || width <= 0 || height <= 0 || (format != kGrey && format != kColour)) std::abort();
    begun_ = true;
    width_ = width;
    height_ = height;
    format_ = format;
    return true;
  }
  void GreyRow(const uint8_t* row, int32_t y) override { Row(row, y, kGrey); }
  void ColourRow(const uint8_t* row, int32_t y) override { Row(row, y, kColour); }
  int32_t rows_ = 0;
  int32_t height_ = 0;

private:
  void Row(const uint8_t* row, int32_t y, int32_t format) {
    if (!begun_ || format != format_ || y != rows_ || y >= height_) std::abort();
    // Touch the row's last byte, so a short row buffer shows.
    volatile uint8_t last = row[size_t(width_) * (format == kGrey ? 1 : 3) - 1];
    (void)last;
    ++rows_;
  }
  bool begun_ = false;
  int32_t width_ = 0;
  int32_t format_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TCheckingSink sink;
  vel::TJpegLoader loader;
  try {
    if (loader.Decode(data, size, sink) && sink.rows_ != sink.height_) std::abort();
  } catch (const vel::EImageError&) {
  }
  return 0;
}
