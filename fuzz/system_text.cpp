// Draws text through FreeType with the faces, styles, anti-aliasing levels
// and cell sizes the input chooses, into a small picture, horizontally and
// vertically, through fresh font slots and glyph cache each time (the font
// files stay open between inputs). The input:
//   u8 n, n x slot setup: u8 slot, u8 face (below the list's size: a listed
//     face; else u8 length and the face's name), u8 style bits, u8 level,
//     u8 style (bits 0..2 bold, shadow, outline; bit 3 centre; bit 4 one more
//     layer: u8 index, u32 colour, i8 x, i8 y, u8 weight, u8 flags), u24 colour,
//   then draws until the input ends: u8 slot, u8 cell width, u8 cell height
//     (64 and above: larger sizes and sizes past the limits), u8 flags (bit 0
//     vertical), i8 x, i8 y, u32 colour, u8 length, text.
#include "base/font_settings.h"
#include "imaging/image/argb_image.h"
#include "imaging/text/font_slots.h"
#include "platform/glyph_rasterizer.h"
#include "platform/sjis.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace {

struct TReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t U8() { return at < size ? data[at++] : 0; }
  uint32_t U24() { return U8() | U8() << 8 | U8() << 16; }
  uint32_t U32() { return U24() | uint32_t(U8()) << 24; }
  std::string Text(size_t length) {
    std::string text;
    while (length-- > 0 && at < size) text.push_back(static_cast<char>(data[at++]));
    return text;
  }
};

// The faces games name, vertical forms, installed families and no face at all.
const std::array<std::string, 9>& Faces() {
  static const std::array<std::string, 9> faces = {
      vel::Sjis("ＭＳ ゴシック"), vel::Sjis("ＭＳ 明朝"), vel::Sjis("@ＭＳ ゴシック"), vel::Sjis("ＭＳ Ｐゴシック"),
      "IPAGothic", "DejaVu Sans", "", "@", "No Such Face"};
  return faces;
}

// Sizes below 64 as they are; the rest a larger size or one past the limits,
// where a cell is refused. Cells near the largest one allowed are left out:
// each of their glyphs is millions of work pixels, too slow to fuzz.
int32_t CellSize(uint8_t code) {
  constexpr std::array<int32_t, 9> kEdges = {0, -1, -64, 96, 513, 4096, std::numeric_limits<int32_t>::max(),
                                             std::numeric_limits<int32_t>::min(), -513};
  return code < 64 ? code : kEdges[(code - 64) % kEdges.size()];
}

// The anti-aliasing levels the settings give (1, 2, 4), and levels below,
// between and above them.
int32_t Level(uint8_t code) {
  constexpr std::array<int32_t, 8> kLevels = {1, 2, 4, 0, -1, 3, 8, 17};
  return kLevels[code % kLevels.size()];
}

// The process's one rasteriser, lent to each input's font slots: opening
// faces through fontconfig costs far more than drawing a glyph.
class TLentRasterizer final : public vel::TGlyphRasterizer {
public:
  vel::TGlyphExtent Rasterize(std::string_view face, uint32_t code, int32_t fontHeight, int32_t fontWidth,
                              int32_t weight, uint8_t* bitmap, int32_t width, int32_t height) override {
    static const std::unique_ptr<vel::TGlyphRasterizer> shared = vel::MakeFreeTypeRasterizer();
    return shared->Rasterize(face, code, fontHeight, fontWidth, weight, bitmap, width, height);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReader in{data, size};
  vel::TFontSlots slots(std::make_unique<TLentRasterizer>());
  for (uint8_t n = in.U8(); n > 0 && in.More(); --n) {
    const int slot = in.U8() & 7;
    const uint8_t choice = in.U8();
    const std::string face = choice < Faces().size() ? Faces()[choice] : in.Text(in.U8());
    const uint8_t styleBits = in.U8();
    const int32_t level = Level(in.U8());
    const uint8_t style = in.U8();
    vel::TFontStyleBlock block = vel::FontStyleBlock(style & 7, static_cast<int32_t>(in.U24()));
    if (style & 16) {
      const size_t layer = in.U8() & 15;
      block.colour[layer] = in.U32();
      block.x[layer] = static_cast<int8_t>(in.U8());
      block.y[layer] = static_cast<int8_t>(in.U8());
      block.weight[layer] = in.U8();
      block.flags[layer] = in.U8();
    }
    slots.SetSystemFontStyled(slot, face, styleBits, level, block, style & 8);
  }

  vel::TARGB8888 target;
  target.SetSize(64, 48);
  for (int draws = 0; draws < 6 && in.More(); ++draws) {
    const int32_t slot = in.U8() & 7;
    const int32_t cellWidth = CellSize(in.U8());
    const int32_t cellHeight = CellSize(in.U8());
    const bool vertical = in.U8() & 1;
    const int32_t x = static_cast<int8_t>(in.U8());
    const int32_t y = static_cast<int8_t>(in.U8());
    const uint32_t colour = in.U32();
    const std::string text = in.Text(in.U8() & 31);
    vel::TTextExtent extent{-1, -1};
    target.DrawText(x, y, text, cellWidth, cellHeight, colour, slot, vertical, extent);
    if (extent.x < 0 || extent.y < 0) std::abort();
  }
  return 0;
}
