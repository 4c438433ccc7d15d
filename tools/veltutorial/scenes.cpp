// The backgrounds: one shore with its lighthouse at dusk and at night, the lamp
// room at the top of the tower, and the rule of the wipe into it.

#include "art.h"

#include <cmath>

namespace veltutorial {

namespace {

using vel::paint::Ellipse;
using vel::paint::Mix;
using vel::paint::Polygon;
using vel::paint::Random;
using vel::paint::Rgb;
using vel::paint::SmoothStep;
using vel::paint::TCanvas;
using vel::paint::TColour;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr double kHorizon = 300;
constexpr double kShore = 410;
// The lamp at the top of the tower.
constexpr double kLampX = 530;
constexpr double kLampY = 142;

// The light of the hour: dusk, or the night with the lamp lit.
struct TLight {
  TColour skyTop, skyLow, horizon, sea, deep, sand, rock, tower, stripe, glow;
  bool night;
};

const TLight kDusk = {Rgb(0x2A3A6E), Rgb(0xC9788A), Rgb(0xFFC07A), Rgb(0x8A6A88), Rgb(0x243A5E),
                      Rgb(0xC9A477), Rgb(0x4A3F4A), Rgb(0xF0E6DA), Rgb(0xB8383A), Rgb(0xFFD9A0), false};
const TLight kNight = {Rgb(0x070B22), Rgb(0x17214A), Rgb(0x2C3B6A), Rgb(0x1A2A4A), Rgb(0x0A1428),
                       Rgb(0x3A3A4A), Rgb(0x1C1A24), Rgb(0x8A8FA8), Rgb(0x6A2A36), Rgb(0xFFE9A0), true};

void PaintSky(TCanvas& canvas, const TLight& light) {
  canvas.Wash([&](double x, double y) {
    TColour c = y < 200 ? Mix(light.skyTop, light.skyLow, y / 200) : Mix(light.skyLow, light.horizon, (y - 200) / 100);
    if (!light.night) {
      // The glow of the sun just gone down on the left.
      const double d = std::hypot(x - 150, (y - kHorizon) * 1.6);
      c = Mix(c, Rgb(0xFFE0A8), 0.7 * (1 - SmoothStep(0, 220, d)));
    }
    return c;
  });
  if (!light.night) return;
  uint32_t seed = 5;
  for (int i = 0; i < 90; ++i) {
    const double x = Random(seed) * kWidth, y = Random(seed) * 240, r = 0.5 + Random(seed) * 0.9;
    canvas.Fill(int32_t(x) - 2, int32_t(y) - 2, int32_t(x) + 3, int32_t(y) + 3, Ellipse(x, y, r, r),
                Rgb(0xFFFFFF, 0.4 + 0.5 * Random(seed)));
  }
  canvas.Fill(90, 40, 150, 100, Ellipse(120, 70, 22, 22), Rgb(0xF4F0DC));
  canvas.Fill(90, 40, 150, 100, Ellipse(130, 64, 20, 20), Mix(light.skyTop, light.skyLow, 0.3));
}

void PaintSea(TCanvas& canvas, const TLight& light) {
  canvas.Fill(0, int32_t(kHorizon), kWidth, int32_t(kShore) + 8, [](double, double y) { return y >= kHorizon; },
              [&](double, double y) { return Mix(light.sea, light.deep, std::sqrt(SmoothStep(kHorizon, kShore, y))); });
  uint32_t seed = 17;
  for (int i = 0; i < 160; ++i) {
    const double t = Random(seed);
    const double y = kHorizon + 3 + t * (kShore - kHorizon - 6);
    const double x = Random(seed) * kWidth, w = 3 + Random(seed) * (3 + (y - kHorizon) * 0.06);
    canvas.Fill(int32_t(x - w) - 1, int32_t(y) - 2, int32_t(x + w) + 2, int32_t(y) + 3, Ellipse(x, y, w, 0.8),
                Rgb(light.night ? 0x8090C0 : 0xFFE6C0, 0.35));
  }
  // The shore in front, its edge a gentle curve.
  canvas.Fill(0, int32_t(kShore) - 20, kWidth, kHeight,
              [](double x, double y) { return y >= kShore + 8 * std::sin(x / 90); },
              [&](double, double y) { return Mix(light.sand, light.rock, 0.5 * SmoothStep(kShore, kHeight, y)); });
}

// The lighthouse on its rock, on the right: a white tower with red bands,
// the lamp room and a dark cap.
void PaintLighthouse(TCanvas& canvas, const TLight& light) {
  canvas.Fill(430, 300, 640, 420, Ellipse(540, 350, 110, 46), light.rock);
  const auto tower = Polygon({{505, 330}, {517, 160}, {543, 160}, {555, 330}});
  canvas.Fill(500, 155, 560, 335, tower, [&](double x, double y) {
    const bool band = std::fmod(y - 160, 56) < 18;
    const TColour c = band ? light.stripe : light.tower;
    return Mix(c, Rgb(0x000000), 0.35 * SmoothStep(520, 556, x));
  });
  canvas.Fill(510, 126, 551, 162, Polygon({{513, 160}, {513, 128}, {547, 128}, {547, 160}}),
              light.night ? light.glow : Rgb(0x6A7890));
  canvas.Fill(505, 100, 556, 130, Polygon({{508, 128}, {530, 104}, {552, 128}}), Rgb(0x2A2430));
  canvas.Fill(500, 156, 560, 164, Polygon({{503, 157}, {557, 157}, {557, 163}, {503, 163}}), Rgb(0x2A2430));
  if (!light.night) return;
  // The beam over the sea to the left, fading with the distance, and the glow.
  canvas.Fill(0, 60, 520, 240, Polygon({{kLampX, kLampY - 6}, {0, 70}, {0, 230}, {kLampX, kLampY + 6}}),
              [](double x, double) { return Rgb(0xFFF2B0, 0.5 * SmoothStep(0, kLampX, x)); });
  canvas.Fill(450, 60, 610, 220, Ellipse(kLampX, kLampY, 70, 70), [](double x, double y) {
    return Rgb(0xFFE9A0, 0.55 * (1 - SmoothStep(0, 70, std::hypot(x - kLampX, y - kLampY))));
  });
}

TCanvas Shore(const TLight& light) {
  TCanvas canvas(kWidth, kHeight);
  PaintSky(canvas, light);
  PaintSea(canvas, light);
  PaintLighthouse(canvas, light);
  return canvas;
}

// Inside the lamp room: dark panes of night sea around the great lens, its
// light on the floor.
TCanvas LampRoom() {
  TCanvas canvas(kWidth, kHeight);
  canvas.Wash([](double, double y) { return Mix(Rgb(0x0A1230), Rgb(0x1E2C58), y / 300); });
  canvas.Fill(0, 250, kWidth, 330, [](double, double y) { return y >= 262; },
              [](double, double y) { return Mix(Rgb(0x203458), Rgb(0x0C1830), (y - 262) / 68); });
  // The window frames, then the floor.
  for (int i = 0; i <= 4; ++i) {
    const double x = 8 + i * 156;
    canvas.Fill(int32_t(x) - 8, 0, int32_t(x) + 9, 330, [x](double px, double) { return std::abs(px - x) < 7; },
                Rgb(0x3A2E2A));
  }
  canvas.Fill(0, 40, kWidth, 60, [](double, double y) { return y >= 44 && y < 56; }, Rgb(0x3A2E2A));
  canvas.Fill(0, 318, kWidth, kHeight, [](double, double y) { return y >= 322; },
              [](double x, double y) {
                const TColour wood = Mix(Rgb(0x6A4A34), Rgb(0x3A281E), SmoothStep(322, kHeight, y));
                return Mix(wood, Rgb(0xFFE2A0), 0.45 * (1 - SmoothStep(0, 240, std::hypot(x - 320, (y - 330) * 2))));
              });
  // The lens: a glowing core in rings of glass on a dark stand.
  canvas.Fill(270, 250, 370, 340, Polygon({{290, 330}, {300, 250}, {340, 250}, {350, 330}}), Rgb(0x2A2430));
  canvas.Fill(160, 40, 480, 300, Ellipse(320, 170, 160, 130), [](double x, double y) {
    return Rgb(0xFFE9A0, 0.6 * (1 - SmoothStep(0, 160, std::hypot(x - 320, y - 170))));
  });
  for (int ring = 0; ring < 4; ++ring) {
    const double r = 88 - ring * 18;
    canvas.Fill(320 - int32_t(r) - 1, 170 - int32_t(r) - 1, 320 + int32_t(r) + 2, 170 + int32_t(r) + 2,
                Ellipse(320, 170, r * 0.8, r), Rgb(ring % 2 ? 0xFFF6D0 : 0xD8B860, 0.55));
  }
  canvas.Fill(290, 140, 350, 200, Ellipse(320, 170, 22, 26), Rgb(0xFFFFF4));
  return canvas;
}

// White at the lamp, dark at the corners: the old picture goes first where
// the rule is lightest, so the new one spreads from the lamp outward.
TCanvas Wipe() {
  TCanvas canvas(kWidth, kHeight);
  const double far = std::hypot(320.0, 310.0);
  canvas.Wash([far](double x, double y) {
    const double grey = 1 - std::min(1.0, std::hypot(x - 320, y - 170) / far);
    return TColour{grey, grey, grey, 1};
  });
  return canvas;
}

} // namespace

TArt Scenes() {
  TArt art;
  art.emplace_back("bg/dusk.png", Shore(kDusk));
  art.emplace_back("bg/night.png", Shore(kNight));
  art.emplace_back("bg/lamp.png", LampRoom());
  art.emplace_back("rule/wipe.png", Wipe());
  return art;
}

} // namespace veltutorial
