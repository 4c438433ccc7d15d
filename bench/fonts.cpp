// Text drawing with installed fonts: cached 24-pixel glyphs drawn with one and
// with 16 style layers, and glyphs rasterised on every request (cache misses),
// beside FreeType rendering the same glyphs at the same size alone.
#include "imaging/text/font_slots.h"
#include "platform/fonts.h"
#include "platform/sjis.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32_t kCell = 24;

// The 83 hiragana, as Shift-JIS codes and as one string.
std::vector<uint32_t> Codes() {
  std::vector<uint32_t> codes;
  for (uint32_t code = 0x829F; code <= 0x82F1; ++code) codes.push_back(code);
  return codes;
}

std::string Text() {
  std::string text;
  for (uint32_t code : Codes()) text += {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return text;
}

void DrawCached(benchmark::State& state, const vel::TFontStyleBlock& block) {
  vel::TFontSlots slots;
  vel::TARGB8888Font& font = *slots.Font(0);
  font.SetSystemFontStyled(vel::Sjis("ＭＳ ゴシック"), 0, 2, block, false);
  const std::string text = Text();
  vel::TPixelStore target(kCell * 84, kCell + 8);
  vel::TTextExtent extent;
  font.DrawString(target, 2, 2, text, kCell, kCell, 0xFFFFFFFF, false, extent); // fills the cache
  const int64_t rasterized = slots.Cache().RasterizedCount();
  for (auto _ : state) {
    font.DrawString(target, 2, 2, text, kCell, kCell, 0xFFFFFFFF, false, extent);
    benchmark::DoNotOptimize(target.pixels.data());
  }
  if (slots.Cache().RasterizedCount() != rasterized) state.SkipWithError("glyphs left the cache");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Codes().size()));
}

void BM_DrawCachedOneLayer(benchmark::State& state) {
  vel::TFontStyleBlock block{};
  block.colour[0] = 0xFFFFFFFF;
  DrawCached(state, block);
}
BENCHMARK(BM_DrawCachedOneLayer);

void BM_DrawCachedSixteenLayers(benchmark::State& state) {
  vel::TFontStyleBlock block{};
  for (size_t i = 0; i < 16; ++i) {
    block.colour[i] = 0x80000000u | static_cast<uint32_t>(i * 0x0F0F0F);
    block.x[i] = static_cast<int16_t>(i % 4) - 2;
    block.y[i] = static_cast<int16_t>(i / 4) - 2;
    block.weight[i] = i < 4 ? 5 : i < 15 ? 3 : 0; // three glyphs a character
    block.flags[i] = 1;
  }
  block.colour[15] = 0xFFFFFFFF;
  DrawCached(state, block);
}
BENCHMARK(BM_DrawCachedSixteenLayers);

// Every request misses: a one-entry cache asked for a different glyph each time.
void BM_RasterizeUncached(benchmark::State& state) {
  auto rasterizer = vel::MakeFreeTypeRasterizer();
  vel::TSystemFontCache cache(*rasterizer, 1);
  const std::string& face = vel::Sjis("ＭＳ ゴシック");
  const auto codes = Codes();
  size_t next = 0;
  for (auto _ : state) {
    const vel::TGlyph& glyph = cache.GetGlyph(face, 0, 0, static_cast<int32_t>(codes[next]), kCell, kCell, 2, 0);
    benchmark::DoNotOptimize(glyph.coverage.data());
    next = (next + 1) % codes.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RasterizeUncached);

// The peer: FreeType alone renders the same characters, anti-aliased, at the
// same pixel size.
void BM_FreeTypeRenderAlone(benchmark::State& state) {
  const auto file = vel::MatchFontFace(vel::Sjis("ＭＳ ゴシック"));
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (!file || FT_Init_FreeType(&library) != 0 ||
      FT_New_Face(library, file->path.c_str(), file->index, &face) != 0) {
    state.SkipWithError("no font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kCell);
  std::vector<char32_t> characters;
  for (uint32_t code : Codes()) {
    const auto utf8 = vel::SjisToUtf8(std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
    const auto* s = reinterpret_cast<const unsigned char*>(utf8->data());
    characters.push_back(char32_t(s[0] & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F));
  }
  size_t next = 0;
  for (auto _ : state) {
    FT_Load_Char(face, characters[next], FT_LOAD_RENDER);
    benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    next = (next + 1) % characters.size();
  }
  state.SetItemsProcessed(state.iterations());
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRenderAlone);

} // namespace
