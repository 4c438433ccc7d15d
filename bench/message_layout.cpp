// Message text with the installed fonts: laying out and drawing a whole
// 2,000-character page at once (ShowAll), and one typing update of a frame,
// beside drawing the same characters with DrawText alone at known positions.
#include "imaging/argb_image.h"
#include "imaging/font_slots.h"
#include "objects/message_layout.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32_t kCell = 16;
constexpr int32_t kAreaWidth = 1280;
constexpr int32_t kAreaHeight = 720;
constexpr int32_t kPageCharacters = 2000;

// Hiragana, with a line break tag after every 70 characters.
std::string PageText() {
  std::string text;
  for (int32_t i = 0; i < kPageCharacters; ++i) {
    uint32_t code = 0x829F + uint32_t(i % 83);
    text += {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    if (i % 70 == 69) text += "[n]";
  }
  return text;
}

void Prepare(vel::TMessageLayout& layout) {
  layout.SetTextRect({0, 0, kAreaWidth, kAreaHeight});
  layout.Values().charW = layout.Values().charH = kCell;
  layout.Values().pitchY = 4;
  layout.Clear();
}

void BM_ShowAllPage(benchmark::State& state) {
  vel::TFontSlots slots;
  vel::TMessageLayout layout;
  Prepare(layout);
  const std::string text = PageText();
  for (auto _ : state) {
    layout.Clear();
    layout.SetText(text);
    layout.ShowAll();
    if (layout.Values().charsShown != kPageCharacters) state.SkipWithError("the page was not laid out whole");
  }
  state.SetItemsProcessed(state.iterations() * kPageCharacters);
}
BENCHMARK(BM_ShowAllPage)->Unit(benchmark::kMicrosecond);

// The peer: the surface emptied and the same glyphs drawn one by one at the
// pen positions, without the layout.
void BM_DrawTextSameCharacters(benchmark::State& state) {
  vel::TFontSlots slots;
  vel::TARGB8888 surface;
  surface.SetSize(kAreaWidth, kAreaHeight);
  const std::string text = PageText();
  for (auto _ : state) {
    surface.FillRect(0, 0, kAreaWidth, kAreaHeight, 0x00888888);
    int32_t x = 0, y = 0;
    for (size_t i = 0; i < text.size();) {
      if (text[i] == '[') {
        x = 0;
        y += kCell + 4;
        i += 3;
        continue;
      }
      vel::TTextExtent extent;
      surface.DrawText(x, y, std::string_view(text).substr(i, 2), kCell, kCell, 0xFFFFFFFF, 0, false, extent);
      x += extent.x;
      i += 2;
    }
    benchmark::DoNotOptimize(surface.Store()->pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kPageCharacters);
}
BENCHMARK(BM_DrawTextSameCharacters)->Unit(benchmark::kMicrosecond);

// One frame of typing at 16 ms per character: one character per update.
void BM_TypingUpdate(benchmark::State& state) {
  vel::TFontSlots slots;
  vel::TMessageLayout layout;
  Prepare(layout);
  layout.Values().defaultSpeed = 16;
  const std::string text = PageText();
  layout.SetText(text);
  for (auto _ : state) {
    if (layout.Values().state == vel::kTypingIdle) {
      state.PauseTiming();
      layout.Clear();
      layout.SetText(text);
      state.ResumeTiming();
    }
    layout.Update(16);
  }
}
BENCHMARK(BM_TypingUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
