/*
 * Draws Shift-JIS text through the shared glyph cache in up to 16 layers. DrawText splits the
 * string into character codes and moves a pen by each character's advance. DrawCharacter draws
 * each layer whose colour, multiplied by the text colour, keeps a nonzero alpha, offset by that
 * layer's x and y. It takes the advance from the layer Set picked as advanceLayer_.
 * ComposeGlyphPixel writes straight into fully transparent target pixels and blends into all
 * others.
 */
#include "imaging/text/system_font.h"

#include "base/saturate.h"
#include "imaging/text/glyph_pixels.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cstdint>

namespace vel {
namespace {

uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 255u; }

// a * b div 255 on all four channels.
uint32_t MultiplyColours(uint32_t a, uint32_t b) {
  uint32_t result = 0;
  // Each product is at most 255 * 255, so there is no overflow; for example 0x80 * 0xFF / 255
  // gives 0x80.
  for (int shift = 0; shift < 32; shift += 8) result |= (Channel(a, shift) * Channel(b, shift) / 255u) << shift;
  return result;
}

void DrawGlyph(TPixelStore& target, const TGlyph& glyph, int64_t x, int64_t y, uint32_t colour) {
  // The glyph rectangle is clipped to the target. With x = -3, drawing starts at glyph column 3;
  // right and bottom stop at the target's edges.
  const int64_t left = std::max<int64_t>(0, -x);
  const int64_t top = std::max<int64_t>(0, -y);
  const int64_t right = std::min<int64_t>(glyph.width, target.width - x);
  const int64_t bottom = std::min<int64_t>(glyph.height, target.height - y);
  if (left >= right || top >= bottom) return;
  for (int64_t gy = top; gy < bottom; ++gy) {
    const uint8_t* src = glyph.coverage.data() + gy * glyph.width;
    uint32_t* dst = target.Row(static_cast<int32_t>(y + gy)) + (x + left);
    for (int64_t gx = left; gx < right; ++gx, ++dst)
      if (src[gx]) *dst = ComposeGlyphPixel(*dst, colour, src[gx]);
  }
}

// The ASCII space and the Shift-JIS full-width space.
bool IsSpace(uint32_t code) { return code == 0x20 || code == 0x8140; }

} // namespace

TFontStyleBlock ResetStyleBlock() {
  TFontStyleBlock block;
  // Layer 0 is opaque white.
  block.colour[0] = 0xFFFFFFFF;
  return block;
}

uint32_t ComposeGlyphPixel(uint32_t d, uint32_t c, uint32_t g) {
  // Over a transparent pixel d is ignored. Alpha becomes c's alpha * g shr 8, so alpha 255 with g
  // 128 gives 127, and each colour channel becomes channel * 255 shr 8, so 0xFF gives 0xFE.
  if ((d >> 24) == 0) {
    // Every channel times (g shl 24 or 0xFFFFFF), shifted right by 8.
    return (((c >> 24) * g >> 8) << 24) | ((Channel(c, 16) * 255u >> 8) << 16) | ((Channel(c, 8) * 255u >> 8) << 8) |
           (Channel(c, 0) * 255u >> 8);
  }
  // The weight is g shr 1, in 0..127, so full coverage 255 gives 127 and d still keeps 1/128 of
  // itself.
  return MixPixel(d, c, g >> 1);
}

TSystemFont::TSystemFont(TSystemFontCache& cache) : cache_(cache), block_(ResetStyleBlock()) {}

void TSystemFont::Set(std::string_view face, uint8_t styleBits, int32_t aaLevel, const TFontStyleBlock& block,
                      bool centre) {
  if (!face.empty() && face.front() == '@') face.remove_prefix(1);
  face_.assign(face);
  styleBits_ = styleBits;
  block_ = block;
  centre_ = centre;
  aaLevel_ = aaLevel;
  advanceLayer_ = 0;
  // The search runs from layer 15 down and stops at the first layer whose own colour has a nonzero
  // alpha; if there is none, the choice stays at layer 0.
  for (int32_t layer = 15; layer >= 0; --layer) {
    if (block_.colour[static_cast<size_t>(layer)] >> 24) {
      advanceLayer_ = layer;
      break;
    }
  }
}

const TGlyph& TSystemFont::Glyph(uint32_t code, int32_t cellWidth, int32_t cellHeight, int32_t layer) {
  // Style bits 0 and 1 become the two cache flags, and the layer's weight times 100 forms the
  // key's weight, so the rasteriser gets 400 + 100 for weight 1.
  return cache_.GetGlyph(face_, styleBits_ & 1, (styleBits_ >> 1) & 1, static_cast<int32_t>(code), cellWidth,
                         cellHeight, aaLevel_, block_.weight[static_cast<size_t>(layer)] * 100);
}

TGlyphExtent TSystemFont::DrawCharacter(TPixelStore& target, int64_t x, int64_t y, uint32_t code, int32_t cellWidth,
                                        int32_t cellHeight, uint32_t colour, bool vertical) {
  if (!IsSpace(code)) {
    for (int32_t layer = 0; layer < 16; ++layer) {
      const auto i = static_cast<size_t>(layer);
      uint32_t c = MultiplyColours(block_.colour[i], colour);
      // Flag bit 0 keeps the multiplied alpha but takes the layer's own RGB in place of the text
      // colour's.
      if (block_.flags[i] & 1) c = (c & 0xFF000000u) | (block_.colour[i] & 0xFFFFFFu);
      if ((c >> 24) == 0) continue;
      // The reference is used up by DrawGlyph before the next cache call can replace it.
      const TGlyph& glyph = Glyph(code, cellWidth, cellHeight, layer);
      int64_t gx = x + block_.x[i];
      // Centring adds half of the unused cell width and never moves left: cell 24 with advance 12
      // shifts the glyph 6 pixels.
      if (centre_ && !vertical) gx += std::max(0, cellWidth - glyph.advance.x) / 2;
      DrawGlyph(target, glyph, gx, y + block_.y[i], c);
    }
  }
  // Spaces and layers that are skipped still get an advance here, from the advance layer's glyph.
  return Glyph(code, cellWidth, cellHeight, advanceLayer_).advance;
}

void TSystemFont::DrawText(TPixelStore& target, int32_t x, int32_t y, std::string_view text, int32_t cellWidth,
                           int32_t cellHeight, uint32_t colour, bool vertical, TTextExtent& extent) {
  int64_t penX = x;
  int64_t penY = y;
  int64_t sumX = 0, sumY = 0, lastX = 0, lastY = 0;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    uint32_t code = lead;
    // A lead byte at the very end of the string has no trail byte, so it is drawn as a one-byte
    // code.
    if (IsSJISLeadByte(lead) && i + 1 < text.size()) {
      code = uint32_t(lead) << 8 | static_cast<uint8_t>(text[i + 1]);
      i += 2;
    } else {
      ++i;
    }
    const TGlyphExtent advance = DrawCharacter(target, penX, penY, code, cellWidth, cellHeight, colour, vertical);
    if (vertical) {
      penY += advance.y;
      sumY += advance.y;
      lastX = advance.x;
    } else {
      penX += advance.x;
      sumX += advance.x;
      lastY = advance.y;
    }
  }
  // Along the text direction the extent is the sum of the advances; across it, the last
  // character's advance. Both are saturated from the 64-bit sums.
  extent = vertical ? TTextExtent{SaturateToInt32(lastX), SaturateToInt32(sumY)}
                    : TTextExtent{SaturateToInt32(sumX), SaturateToInt32(lastY)};
}

} // namespace vel
