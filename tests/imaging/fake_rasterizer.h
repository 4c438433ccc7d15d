#pragma once
#include "platform/glyph_rasterizer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vel::test {

// A rasteriser with known pixels: `ink` gives each work-bitmap pixel (0 = none),
// the advance is `advancePercent` of the bitmap width and the height is the
// font height. Every call is recorded.
class TFakeRasterizer : public TGlyphRasterizer {
public:
  struct TCall {
    std::string face;
    uint32_t code = 0;
    int32_t fontHeight = 0, fontWidth = 0, weight = 0, width = 0, height = 0;
  };

  std::function<uint8_t(int32_t x, int32_t y, uint32_t code)> ink = [](int32_t x, int32_t y, uint32_t code) {
    return static_cast<uint8_t>(x * 37 + y * 11 + code);
  };
  int32_t advancePercent = 100;
  std::vector<TCall> calls;

  TGlyphExtent Rasterize(std::string_view face, uint32_t code, int32_t fontHeight, int32_t fontWidth,
                         int32_t weight, uint8_t* bitmap, int32_t width, int32_t height) override {
    calls.push_back({std::string(face), code, fontHeight, fontWidth, weight, width, height});
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (uint8_t v = ink(x, y, code)) bitmap[y * width + x] = v;
    return {width * advancePercent / 100, fontHeight};
  }
};

} // namespace vel::test
