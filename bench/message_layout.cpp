// Message text with the installed fonts: laying out and drawing a whole
// 2,000-character page at once (ShowAll), and one typing update of a frame,
// beside drawing the same characters with DrawText alone at known positions.
// Then a message window drawn into a 1280 x 720 frame through the draw list:
// the page laid out and composed, and one frame of typing (update, draw,
// compose), beside pixman compositing the whole text surface once.
#include "imaging/image/argb_image.h"
#include "imaging/draw/draw_list.h"
#include "imaging/text/font_slots.h"
#include "objects/messages/message_layout.h"
#include "objects/messages/message_lib.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <climits>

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

// A shown window over the whole frame, typing 16 ms per character.
struct TScene {
  TScene() {
    frame.SetSize(kAreaWidth, kAreaHeight);
    list.ResizeToImage(&frame);
    window.SetTextRect(0, 0, kAreaWidth, kAreaHeight);
    window.SetDefaultSpeed(16);
    window.Layout().Values().charW = window.Layout().Values().charH = kCell;
    window.Layout().Values().pitchY = 4;
    window.Clear();
    window.Show();
  }
  void Compose() {
    window.Draw(&list, 1, 0, 0);
    list.Render(0xFF000000, false, INT_MAX);
  }

  vel::TFontSlots slots;
  vel::TARGB8888 frame;
  vel::TARGB8888CellDraw list;
  vel::TMessageLib window;
  const std::string text = PageText();
};

void BM_WindowShowAllPage(benchmark::State& state) {
  TScene scene;
  for (auto _ : state) {
    scene.window.Clear();
    scene.window.SetText(scene.text);
    scene.window.ShowAll();
    scene.Compose();
    if (scene.window.Layout().Values().charsShown != kPageCharacters)
      state.SkipWithError("the page was not laid out whole");
  }
  state.SetItemsProcessed(state.iterations() * kPageCharacters);
}
BENCHMARK(BM_WindowShowAllPage)->Unit(benchmark::kMicrosecond);

// One frame of typing: one character, then the window drawn and the frame composed.
void BM_WindowTypingFrame(benchmark::State& state) {
  TScene scene;
  scene.window.SetText(scene.text);
  for (auto _ : state) {
    if (scene.window.TypingState() == vel::kTypingIdle) {
      state.PauseTiming();
      scene.window.Clear();
      scene.window.SetText(scene.text);
      state.ResumeTiming();
    }
    scene.window.Update(0, 16);
    scene.Compose();
  }
}
BENCHMARK(BM_WindowTypingFrame)->Unit(benchmark::kMicrosecond);

// The peer: the full text surface composited over the frame by pixman.
void BM_PixmanCompositeTextSurface(benchmark::State& state) {
  TScene scene;
  scene.window.SetText(scene.text);
  scene.window.ShowAll();
  vel::TARGB8888& surface = scene.window.Layout().Surface();
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kAreaWidth, kAreaHeight,
                                                    surface.Store()->pixels.data(), kAreaWidth * 4);
  pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kAreaWidth, kAreaHeight,
                                                  scene.frame.Store()->pixels.data(), kAreaWidth * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kAreaWidth, kAreaHeight);
    benchmark::DoNotOptimize(scene.frame.Store()->pixels.data());
  }
  pixman_image_unref(source);
  pixman_image_unref(dest);
}
BENCHMARK(BM_PixmanCompositeTextSurface)->Unit(benchmark::kMicrosecond);

} // namespace
