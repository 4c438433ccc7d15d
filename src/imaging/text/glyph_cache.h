#pragma once
#include "platform/glyph_rasterizer.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

// Everything that decides a glyph's pixels. The face name is compared whole.
struct TGlyphKey {
  std::string face;
  int32_t code = 0;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t aaLevel = 0;
  int32_t weight = 0;
  uint8_t flag0 = 0;
  uint8_t flag1 = 0;

  bool operator==(const TGlyphKey&) const = default;
};

struct TGlyphKeyHash {
  size_t operator()(const TGlyphKey& key) const;
};

// One cached glyph: 8-bit coverage of cellWidth x cellHeight and its advance.
struct TGlyph {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> coverage;
  TGlyphExtent advance;
};

// Limits on what a script or the settings can ask to rasterise: cells outside
// 1..kMaxGlyphCell on either side give an empty glyph, and the multiple is
// lowered until the work bitmap holds at most kMaxWorkPixels.
inline constexpr int32_t kMaxGlyphCell = 512;
inline constexpr int64_t kMaxWorkPixels = int64_t(2048) * 2048;

// The glyphs of every system font, shared by all slots: a fixed number of
// entries reused round robin, found by their full key, with a table of the 4
// most recent hits that answers repeated characters and the layers of one
// character that share a weight. Main thread only.
class TSystemFontCache {
public:
  // The rasteriser is not owned and outlives the cache.
  explicit TSystemFontCache(TGlyphRasterizer& rasterizer, int32_t capacity = 512);

  // The glyph for the key, rasterised on a miss. The reference stays valid
  // until the next call.
  const TGlyph& GetGlyph(std::string_view face, uint8_t flag0, uint8_t flag1, int32_t code, int32_t cellWidth,
                         int32_t cellHeight, int32_t aaLevel, int32_t weight);

  int32_t Capacity() const { return static_cast<int32_t>(entries_.size()); }
  // How many glyphs were rasterised so far.
  int64_t RasterizedCount() const { return rasterized_; }

private:
  struct TEntry {
    bool used = false;
    TGlyphKey key;
    TGlyph glyph;
  };

  void RasterizeGlyph(const TGlyphKey& key, TGlyph& glyph);

  TGlyphRasterizer& rasterizer_;
  std::vector<uint8_t> work_;
  std::vector<TEntry> entries_;
  std::unordered_map<TGlyphKey, int32_t, TGlyphKeyHash> index_; // key -> entry
  int32_t next_ = 0;
  std::array<int32_t, 4> recent_{-1, -1, -1, -1}; // entry numbers of recent hits
  int32_t recentNext_ = 0;
  TGlyphKey probe_; // reused so a lookup does not allocate
  int64_t rasterized_ = 0;
};

} // namespace vel
