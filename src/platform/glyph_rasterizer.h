#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

namespace vel {

// What drawing one character measured: its advance and the font's full height.
struct TGlyphExtent {
  int32_t x = 0;
  int32_t y = 0;
};

// Draws single characters of a named face into an 8-bit coverage bitmap, as
// text drawn in white onto a black 8-bit picture. No anti-aliasing of its own:
// callers that want smooth edges draw at a multiple of the size and filter down.
class TGlyphRasterizer {
public:
  virtual ~TGlyphRasterizer() = default;
  // Draws `code` of `face` (a Shift-JIS face name) with the top left of its
  // cell at (0, 0) into `bitmap` (width x height bytes, rows width apart),
  // setting covered pixels to 255 and leaving the others alone; ink outside
  // the bitmap is cut off. `code` is one Shift-JIS byte, or two when its high
  // byte is 0x80 or more. `fontHeight` is the font's full height (ascent plus
  // descent) in pixels; `fontWidth` its average character width (0: the
  // face's own proportion); `weight` 400 is regular, heavier weights embolden.
  // Returns the advance and height of the character cell.
  virtual TGlyphExtent Rasterize(std::string_view face, uint32_t code, int32_t fontHeight, int32_t fontWidth,
                                 int32_t weight, uint8_t* bitmap, int32_t width, int32_t height) = 0;
};

// The rasteriser over the installed fonts: fontconfig chooses the file for the
// face name (the Windows Japanese faces map to the IPA faces), FreeType draws.
// Needs no display.
std::unique_ptr<TGlyphRasterizer> MakeFreeTypeRasterizer();

} // namespace vel
