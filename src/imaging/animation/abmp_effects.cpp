/*
 * Reads an effect string item by item and applies each known effect to the image in the order
 * written, then calls TouchId once at the end. The whole string is lower-cased before it is split,
 * so item names match in any case.
 */
#include "imaging/animation/abmp_effects.h"

#include "base/sjis_text.h"
#include "imaging/image/argb_image.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace vel {
namespace {

// Keeps empty parts, so "a,,b" gives "a", "", "b" and empty text gives one empty part; words[0]
// therefore always exists.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// The integer words after the item's name.
class TArgs {
public:
  explicit TArgs(std::vector<std::string_view> words) : words_(std::move(words)) {}
  int32_t operator()(size_t i, int32_t fallback) const { return Get(i).value_or(fallback); }

private:
  // Index i counts words after the name; spaces around a word are trimmed, and the number must
  // fill the whole word, so "12x" or an empty word takes the fallback.
  std::optional<int32_t> Get(size_t i) const {
    if (i + 1 >= words_.size()) return std::nullopt;
    std::string_view w = words_[i + 1];
    while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
    while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (w.empty() || error != std::errc() || end != w.data() + w.size()) return std::nullopt;
    return value;
  }
  std::vector<std::string_view> words_;
};

float Percent(int32_t v) { return float(v) / 100.0f; }

} // namespace

void ApplyEffectString(TARGB8888& image, std::string_view text) {
  const std::string lower = SJISLowerCase(text);
  for (std::string_view item : Split(lower, '\\')) {
    const std::vector<std::string_view> words = Split(item, ',');
    const std::string_view name = words[0];
    const TArgs a(words);
    if (name == "zoom") {
      // The vertical scale defaults to the horizontal one: "zoom,10,20,150" scales both ways by
      // 1.5.
      const int32_t zx = a(2, 100);
      image.ZoomAtCentre(a(0, 0), a(1, 0), Percent(zx), Percent(a(3, zx)));
    } else if (name == "blur") {
      const int32_t bx = a(0, 4);
      image.Blur(bx, a(1, bx));
    } else if (name == "bright") {
      image.ContrastBrightness(Percent(a(0, 0)), Percent(a(1, 0)));
    } else if (name == "gamma") {
      image.Gamma(Percent(a(0, 100)));
    } else if (name == "range") {
      image.StretchLevels(a(0, 0), a(1, 255));
    } else if (name == "toneline") {
      image.Levels(a(0, 0), a(1, 0), a(2, 255), a(3, 255));
    } else if (name == "color") {
      // Filters 0 to 5 are passed on as 2 to 7; a missing or out-of-range filter skips the item.
      const int32_t filter = a(1, -1);
      if (filter >= 0 && filter <= 5) image.ColorFilter(uint32_t(a(0, 0)), uint8_t(filter + 2));
    } else if (name == "chroma") {
      image.Saturation(Percent(a(0, 0)));
    } else if (name == "mirror") {
      // Only a value of exactly 1 turns an axis on.
      image.Flip(a(0, 0) == 1, a(1, 0) == 1);
    }
  }
  // Called even when no item was recognised.
  image.TouchId();
}

} // namespace vel
