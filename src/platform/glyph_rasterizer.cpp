/*
 * Draws one Shift-JIS character at a time with FreeType into an 8-bit buffer, and takes the font
 * file from fontconfig through MatchFontFace. UnicodeOf turns the code into a single Unicode
 * character by way of the Shift-JIS converter. TFreeTypeRasterizer opens faces lazily, caches them
 * by face name and by file and index, and remembers the last size it set so that repeated calls at
 * one size skip resizing. Faces live until the rasteriser is destroyed, and the caches are mutated
 * without locking.
 */
#include "platform/glyph_rasterizer.h"

#include "platform/fonts.h"
#include "platform/sjis.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace vel {
namespace {

// The Unicode character of a Shift-JIS code, if it has one.
std::optional<char32_t> UnicodeOf(uint32_t code) {
  std::string bytes;
  // The high byte becomes a lead byte only when it is 0x80 or more: 0x82A0 gives bytes 82 A0, but
  // 0x1241 keeps only 41.
  if (code > 0xFF && (code >> 8) >= 0x80) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  const auto utf8 = SjisToUtf8(bytes);
  if (!utf8 || utf8->empty()) return std::nullopt;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8->data());
  const size_t n = utf8->size();
  // Only the first UTF-8 sequence is decoded; any further characters are dropped, and a truncated
  // sequence gives nothing.
  if (s[0] < 0x80) return s[0];
  if ((s[0] & 0xE0) == 0xC0 && n >= 2) return char32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
  if ((s[0] & 0xF0) == 0xE0 && n >= 3) return char32_t(s[0] & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
  if ((s[0] & 0xF8) == 0xF0 && n >= 4)
    return char32_t(s[0] & 0x07) << 18 | char32_t(s[1] & 0x3F) << 12 | char32_t(s[2] & 0x3F) << 6 | (s[3] & 0x3F);
  return std::nullopt;
}

class TFreeTypeRasterizer final : public TGlyphRasterizer {
public:
  // When init fails, library_ stays null and Face returns null for every name, so Rasterize draws
  // nothing but still reports the height.
  TFreeTypeRasterizer() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }

  ~TFreeTypeRasterizer() override {
    // files_ owns every face, while byName_ only points into it, so each face is released once
    // here; null entries are files that failed to open.
    for (auto& [file, face] : files_)
      if (face) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
  }

  TFreeTypeRasterizer(const TFreeTypeRasterizer&) = delete;
  TFreeTypeRasterizer& operator=(const TFreeTypeRasterizer&) = delete;

  TGlyphExtent Rasterize(std::string_view faceName, uint32_t code, int32_t fontHeight, int32_t fontWidth,
                         int32_t weight, uint8_t* bitmap, int32_t width, int32_t height) override {
    // A missing face or an unmappable code answers zero advance with the requested height; a
    // non-positive height answers all zeros.
    const TGlyphExtent none{0, fontHeight};
    if (fontHeight <= 0) return {};
    FT_Face face = Face(faceName);
    const auto character = UnicodeOf(code);
    if (!face || !character) return none;

    // The full height (ascent + descent) is the requested height; the average
    // character width scales the horizontal.
    const double units = face->units_per_EM ? face->units_per_EM : 1000;
    // FreeType's descender is negative, so this is ascent plus descent in font units. With 1000
    // units, ascender 880, descender -120 and fontHeight 20, emY is 20.
    double fullHeight = double(face->ascender) - double(face->descender);
    if (fullHeight <= 0) fullHeight = units;
    const double emY = fontHeight * units / fullHeight;
    double emX = emY;
    if (fontWidth > 0) {
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      // Half an em stands in when there is no OS/2 table or its average width is zero. With
      // fontWidth 10, 1000 units and an average of 500, emX is 20.
      const double average = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : units / 2;
      emX = fontWidth * units / average;
    }
    // Sizes are 26.6 fixed point, so 20 pixels is 1280; at 72 dpi, FT_Set_Char_Size treats points
    // as pixels.
    const auto sizeX = static_cast<FT_F26Dot6>(std::lround(emX * 64));
    const auto sizeY = static_cast<FT_F26Dot6>(std::lround(emY * 64));
    // The size is recorded only after FT_Set_Char_Size succeeds, so a failure is retried on the
    // next call.
    if (face != sizedFace_ || sizeX != sizeX_ || sizeY != sizeY_) {
      if (FT_Set_Char_Size(face, std::max<FT_F26Dot6>(sizeX, 1), std::max<FT_F26Dot6>(sizeY, 1), 72, 72) != 0)
        return none;
      sizedFace_ = face;
      sizeX_ = sizeX;
      sizeY_ = sizeY;
    }

    // A character the face lacks gives index 0, and that missing-glyph shape is drawn.
    const FT_UInt index = FT_Get_Char_Index(face, *character);
    // Loading the outline rather than an embedded bitmap lets emboldening and mono rendering work
    // on it.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return none;
    FT_GlyphSlot slot = face->glyph;
    FT_Pos extra = 0;
    if (weight > 400 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Bold (700) thickens strokes by 1/24 of the size, heavier weights more.
      extra = static_cast<FT_Pos>(emY * 64 / 24 * (weight - 400) / 300);
      FT_Outline_Embolden(&slot->outline, extra);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return none;

    const FT_Bitmap& mono = slot->bitmap;
    // Rows are placed from the scaled ascender so that the cell top is row 0, with bitmap_top
    // measured upward from the baseline.
    const auto baseline = static_cast<int32_t>(std::lround(face->ascender * emY / units));
    const int32_t top = baseline - slot->bitmap_top;
    const int32_t left = slot->bitmap_left;
    for (int32_t r = 0; r < static_cast<int32_t>(mono.rows); ++r) {
      const int32_t y = top + r;
      if (y < 0 || y >= height) continue;
      const unsigned char* row = mono.buffer + static_cast<ptrdiff_t>(r) * mono.pitch;
      for (int32_t c = 0; c < static_cast<int32_t>(mono.width); ++c) {
        const int32_t x = left + c;
        if (x < 0 || x >= width) continue;
        // Mono rows pack eight pixels per byte, most significant bit first, and are pitch bytes
        // apart.
        if ((row[c >> 3] >> (7 - (c & 7))) & 1) bitmap[static_cast<size_t>(y) * size_t(width) + size_t(x)] = 255;
      }
    }
    // The embolden amount widens the advance, and adding 32 rounds 26.6 to the nearest pixel.
    return {static_cast<int32_t>((slot->advance.x + extra + 32) >> 6), fontHeight};
  }

private:
  // The face for a name, opened once per font file; null when none is found.
  FT_Face Face(std::string_view name) {
    if (!library_) return nullptr;
    // Names that found no face are cached as null too, so a failing name is not matched again.
    auto known = byName_.find(std::string(name));
    if (known != byName_.end()) return known->second;
    FT_Face face = nullptr;
    if (const auto file = MatchFontFace(name)) {
      // Names resolving to the same file and index share one FT_Face, and with it the size tracked
      // by sizedFace_.
      const auto key = std::make_pair(file->path.string(), file->index);
      auto opened = files_.find(key);
      if (opened == files_.end()) {
        FT_Face created = nullptr;
        // A failed open is stored as null, so that file is never retried.
        if (FT_New_Face(library_, key.first.c_str(), key.second, &created) != 0) created = nullptr;
        opened = files_.emplace(key, created).first;
      }
      face = opened->second;
    }
    byName_.emplace(std::string(name), face);
    return face;
  }

  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> files_; // font file and face index -> opened face
  std::unordered_map<std::string, FT_Face> byName_;      // Shift-JIS face name -> face in files_
  FT_Face sizedFace_ = nullptr;                          // the face whose size was set last
  // The 26.6 sizes last applied to sizedFace_.
  FT_F26Dot6 sizeX_ = 0, sizeY_ = 0;
};

} // namespace

std::unique_ptr<TGlyphRasterizer> MakeFreeTypeRasterizer() { return std::make_unique<TFreeTypeRasterizer>(); }

} // namespace vel
