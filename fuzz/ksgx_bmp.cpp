// Loads arbitrary BMP bytes into 5-6-5, 5-5-5 and 32-bit surfaces whose memory
// is exactly their size, so any write outside them is caught.
#include "devices/ksgx_bmp.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  struct TFormat {
    int32_t bits;
    uint32_t greenMask;
  };
  for (const TFormat format : {TFormat{16, 0x07E0}, TFormat{16, 0x03E0}, TFormat{32, 0}}) {
    constexpr int32_t kWidth = 37, kHeight = 23;
    std::vector<uint8_t> memory(static_cast<size_t>(kWidth * kHeight * format.bits / 8));
    vel::TSurfaceDesc desc;
    desc.bits = memory.data();
    desc.width = kWidth;
    desc.height = kHeight;
    desc.pitch = kWidth * format.bits / 8;
    desc.rgbBitCount = format.bits;
    desc.greenMask = format.greenMask;
    vel::TMemoryStream stream(data, size);
    vel::LoadBMPIntoSurface(stream, desc);
  }
  return 0;
}
