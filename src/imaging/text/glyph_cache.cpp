/*
 * Caches rasterised system-font glyphs in a fixed ring of entries. GetGlyph fills a reused probe
 * key and checks the four most recent hits first, then the hash index. On a miss it takes the next
 * ring entry, drops that entry's old key from the index and rasterises into it. RasterizeGlyph
 * draws the glyph at a multiple of the cell size into a shared work bitmap and box-averages it
 * down to 8-bit coverage, so anti-aliasing comes from supersampling.
 */
#include "imaging/text/glyph_cache.h"

#include <algorithm>
#include <functional>

namespace vel {

size_t TGlyphKeyHash::operator()(const TGlyphKey& key) const {
  size_t h = std::hash<std::string>()(key.face);
  // Each field is folded in by xor and then a multiply, and the two flags go in as one value,
  // flag0 shl 8 or flag1.
  for (int64_t v : {int64_t(key.code), int64_t(key.cellWidth), int64_t(key.cellHeight), int64_t(key.aaLevel),
                    int64_t(key.weight), int64_t(key.flag0) << 8 | key.flag1})
    h = (h ^ std::hash<int64_t>()(v)) * 0x100000001B3ull;
  return h;
}

TSystemFontCache::TSystemFontCache(TGlyphRasterizer& rasterizer, int32_t capacity)
    : rasterizer_(rasterizer), entries_(static_cast<size_t>(std::max(capacity, 1))) {}

const TGlyph& TSystemFontCache::GetGlyph(std::string_view face, uint8_t flag0, uint8_t flag1, int32_t code,
                                         int32_t cellWidth, int32_t cellHeight, int32_t aaLevel, int32_t weight) {
  probe_.face.assign(face);
  probe_.code = code;
  probe_.cellWidth = cellWidth;
  probe_.cellHeight = cellHeight;
  probe_.aaLevel = aaLevel;
  probe_.weight = weight;
  probe_.flag0 = flag0;
  probe_.flag1 = flag1;

  // A recent entry counts only while its slot still holds the key: the slot
  // may have been reused for another glyph since.
  for (int32_t slot : recent_) {
    // -1 marks a recent-hit place that has never been filled.
    if (slot < 0) continue;
    TEntry& entry = entries_[static_cast<size_t>(slot)];
    if (entry.used && entry.key == probe_) return entry.glyph;
  }
  if (auto found = index_.find(probe_); found != index_.end()) {
    // Hits found through the index go into recent_ in rotation, each one replacing the oldest of
    // the four.
    recent_[static_cast<size_t>(recentNext_)] = found->second;
    recentNext_ = (recentNext_ + 1) % 4;
    return entries_[static_cast<size_t>(found->second)].glyph;
  }

  // Entries are replaced in strict rotation, however often they are used; with 512 entries, slot
  // 511 is followed by slot 0.
  const int32_t slot = next_;
  next_ = (next_ + 1) % Capacity();
  TEntry& entry = entries_[static_cast<size_t>(slot)];
  // The old key is dropped first, so the index never names an entry that holds another key.
  if (entry.used) index_.erase(entry.key);
  entry.used = true;
  entry.key = probe_;
  RasterizeGlyph(entry.key, entry.glyph);
  index_.emplace(entry.key, slot);
  return entry.glyph;
}

void TSystemFontCache::RasterizeGlyph(const TGlyphKey& key, TGlyph& glyph) {
  ++rasterized_;
  const int32_t w = key.cellWidth;
  const int32_t h = key.cellHeight;
  glyph.advance = {};
  // An out-of-range cell is still cached, as a 0 x 0 glyph with a zero advance.
  if (w < 1 || h < 1 || w > kMaxGlyphCell || h > kMaxGlyphCell) {
    glyph.width = glyph.height = 0;
    glyph.coverage.clear();
    return;
  }
  // Example: a 512 x 512 cell at level 16 needs 8192 x 8192 work pixels, so the level drops to 4,
  // where 2048 x 2048 just fits.
  int32_t level = std::clamp(key.aaLevel, 1, 16);
  while (level > 1 && int64_t(w) * level * h * level > kMaxWorkPixels) --level;

  const int32_t workWidth = w * level;
  const int32_t workHeight = h * level;
  // The work bitmap is zeroed on every call, because it is shared by all glyphs and the rasteriser
  // draws onto it.
  work_.assign(size_t(workWidth) * size_t(workHeight), 0);
  const TGlyphExtent extent = rasterizer_.Rasterize(key.face, static_cast<uint32_t>(key.code), workHeight,
                                                    workWidth / 2, 400 + key.weight, work_.data(), workWidth,
                                                    workHeight);
  // Integer division: an advance of 50 work pixels at level 4 becomes 12.
  glyph.advance = {extent.x / level, extent.y / level};

  // Box average of level x level blocks.
  glyph.width = w;
  glyph.height = h;
  glyph.coverage.resize(size_t(w) * size_t(h));
  const int32_t area = level * level;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      int32_t sum = 0;
      for (int32_t by = 0; by < level; ++by) {
        const uint8_t* row = work_.data() + size_t(y * level + by) * size_t(workWidth) + size_t(x * level);
        for (int32_t bx = 0; bx < level; ++bx) sum += row[bx];
      }
      // Example at level 2: samples 255, 255, 0 and 0 sum to 510, and 510 / 4 gives coverage 127.
      glyph.coverage[size_t(y) * size_t(w) + size_t(x)] = static_cast<uint8_t>(sum / area);
    }
  }
}

} // namespace vel
