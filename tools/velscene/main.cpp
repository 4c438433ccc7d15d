// velscene: writes the sample game's background picture (PNG) of our own
// drawing: the town at dawn, a sky turning from night blue to gold over a
// bay where the sun rises, the town on the far shore, and a green hill with a
// lone tree on the right. With two more names it also writes the same town in
// the light of the morning, and the rule picture of the wipe between them: a
// grey ramp, dark at the top left and white at the bottom right, so the new
// picture comes in from the bottom right.
// The backgrounds are 704 x 544: the 640 x 480 screen with 32 pixels more on
// every side, for the script to place at (-32, -32), so that the camera's
// slide and shake never uncover their edges. The rule is the screen's size.
//
//   velscene <dawn.png> [<morning.png> <rule.png>]

#include "../paint.h"
#include "../output_folder.h"
#include "../tool_arguments.h"
#include "platform/png_writer.h"

#include <cstdio>
#include <cstdlib>
#include <tuple>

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
constexpr int32_t kMargin = 32;
constexpr int32_t kLeft = -kMargin;
constexpr int32_t kTop = -kMargin;
constexpr int32_t kRight = kWidth + kMargin;
constexpr int32_t kBottom = kHeight + kMargin;
constexpr double kHorizon = 250;
constexpr double kSunX = 170;

TColour Sky(double y) {
  const TColour top = Rgb(0x1B2550), high = Rgb(0x4E4A8C), low = Rgb(0xD98A8E), horizon = Rgb(0xFFD38A);
  if (y < 110) return Mix(top, high, y / 110);
  if (y < 200) return Mix(high, low, (y - 110) / 90);
  return Mix(low, horizon, (y - 200) / (kHorizon - 200));
}

void PaintSky(TCanvas& canvas) {
  canvas.Wash([](double x, double y) {
    TColour c = Sky(y);
    // The glow around the rising sun.
    const double d = std::hypot(x - kSunX, (y - kHorizon) * 1.4);
    return Mix(c, Rgb(0xFFE6A8), 0.75 * (1 - SmoothStep(0, 190, d)));
  });
  uint32_t seed = 7;
  for (int i = 0; i < 40; ++i) {
    const double x = kLeft + Random(seed) * (kRight - kLeft), y = Random(seed) * 110, r = 0.6 + Random(seed) * 0.7;
    const double fade = 1 - y / 110;
    canvas.Fill(int32_t(x) - 2, int32_t(y) - 2, int32_t(x) + 3, int32_t(y) + 3, Ellipse(x, y, r, r),
                Rgb(0xFFFFFF, 0.35 + 0.55 * fade));
  }
  canvas.Fill(int32_t(kSunX) - 40, int32_t(kHorizon) - 40, int32_t(kSunX) + 40, int32_t(kHorizon) + 1,
              Ellipse(kSunX, kHorizon, 34, 34), Rgb(0xFFF6D8));
  // Long thin clouds lit from below.
  const struct {
    double x, y, w, h;
  } clouds[] = {{420, 96, 120, 9}, {500, 110, 80, 6}, {90, 140, 110, 8}, {250, 170, 140, 7}, {560, 186, 90, 6}};
  for (const auto& c : clouds)
    canvas.Fill(int32_t(c.x - c.w), int32_t(c.y - c.h), int32_t(c.x + c.w), int32_t(c.y + c.h),
                Ellipse(c.x, c.y, c.w, c.h), [&](double, double y) {
                  return Mix(Rgb(0x8A6F9E, 0.8), Rgb(0xFFC0A0, 0.85), SmoothStep(c.y - c.h, c.y + c.h, y));
                });
}

// The far shore: a low ridge over the bay with the town at its foot.
void PaintFarShore(TCanvas& canvas) {
  const auto ridge = Ellipse(560, 300, 270, 92);
  canvas.Fill(280, 200, kRight, int32_t(kHorizon) + 1,
              [&](double x, double y) { return y <= kHorizon && ridge(x, y); },
              [](double, double y) { return Mix(Rgb(0x6F5E8E), Rgb(0x8C6E94), SmoothStep(208, kHorizon, y)); });
  uint32_t seed = 11;
  for (double x = 372; x < 600;) {
    const double w = 9 + Random(seed) * 10, h = 7 + Random(seed) * 12, roof = 4 + Random(seed) * 4;
    const double base = kHorizon + 1;
    canvas.Fill(int32_t(x) - 1, int32_t(base - h - roof) - 1, int32_t(x + w) + 2, int32_t(base) + 1,
                Polygon({{x, base}, {x, base - h}, {x + w / 2, base - h - roof}, {x + w, base - h}, {x + w, base}}),
                Rgb(0x3B3556));
    if (Random(seed) < 0.7)
      canvas.Fill(int32_t(x), int32_t(base - h), int32_t(x + w), int32_t(base),
                  Ellipse(x + w / 2, base - h / 2, 1.6, 1.8), Rgb(0xFFD27A));
    x += w + 1 + Random(seed) * 6;
  }
}

void PaintSea(TCanvas& canvas) {
  canvas.Fill(kLeft, int32_t(kHorizon), kRight, kBottom, [](double, double y) { return y >= kHorizon; },
              [](double x, double y) {
                const double depth = SmoothStep(kHorizon, kHeight, y);
                TColour c = Mix(Rgb(0x9A7FA8), Rgb(0x1E3760), std::sqrt(depth));
                // The sun's light on the water, strongest beneath it.
                const double glow = (1 - SmoothStep(0, 60 + 120 * depth, std::abs(x - kSunX))) * (1 - depth);
                return Mix(c, Rgb(0xFFD8A0), 0.45 * glow);
              });
  // Glints: short bright strokes on the waves, most of them under the sun.
  uint32_t seed = 23;
  for (int i = 0; i < 220; ++i) {
    const double t = Random(seed);
    const double y = kHorizon + 3 + t * t * (kHeight - kHorizon - 3);
    const double spread = 30 + (y - kHorizon) * 0.9;
    const double x = kSunX + (Random(seed) * 2 - 1) * spread * (Random(seed) < 0.8 ? 1 : 3);
    const double w = 3 + Random(seed) * (4 + (y - kHorizon) * 0.08);
    const double near = 1 - std::min(1.0, std::abs(x - kSunX) / (spread * 1.5));
    canvas.Fill(int32_t(x - w) - 1, int32_t(y) - 2, int32_t(x + w) + 2, int32_t(y) + 3, Ellipse(x, y, w, 0.9),
                Rgb(0xFFF0C8, 0.25 + 0.6 * near));
  }
}

// The hill in front, with a lone tree on its top.
void PaintHill(TCanvas& canvas) {
  const auto hill = Ellipse(720, 575, 400, 318);
  canvas.Fill(300, 250, kRight, kBottom, hill, [](double x, double y) {
    // Lit from the sun on the left, darker toward the foot.
    const TColour c = Mix(Rgb(0x7FA06A), Rgb(0x2E4A3A), SmoothStep(260, 470, y + (x - 320) * 0.15));
    return c;
  });
  // A path winding up to the top.
  canvas.Fill(400, 250, kRight, kBottom, [](double x, double y) {
    const double centre = 560 + 40 * std::sin((y - 260) / 38) - (y - 270) * 0.35;
    const double half = 1.5 + (y - 262) * 0.045;
    return y > 268 && std::abs(x - centre) < half;
  }, Rgb(0xD8C9A0, 0.8));
  // The tree: a trunk and a round crown, lit on its left.
  canvas.Fill(596, 226, 606, 268, Polygon({{598, 268}, {600, 236}, {602, 236}, {604, 268}}), Rgb(0x4A3428));
  for (const auto& [cx, cy, r] : {std::tuple{590.0, 228.0, 15.0}, {610.0, 226.0, 16.0}, {600.0, 212.0, 17.0}}) {
    const double x = cx, y = cy; // copies: clang 14 cannot capture structured bindings
    canvas.Fill(int32_t(x - r) - 1, int32_t(y - r) - 1, int32_t(x + r) + 2, int32_t(y + r) + 2,
                Ellipse(x, y, r, r * 0.9),
                [x, y](double px, double py) {
                  return Mix(Rgb(0x8DB36E), Rgb(0x3D6440), SmoothStep(-12, 18, (px - x) + (py - y) * 0.6));
                });
  }
}

// The dawn lifted toward a pale morning light.
std::vector<uint32_t> Morning(const std::vector<uint32_t>& dawn) {
  std::vector<uint32_t> out(dawn.size());
  for (size_t i = 0; i < dawn.size(); ++i) {
    const uint32_t p = dawn[i];
    const auto lift = [](uint32_t c, uint32_t light) { return (c * 5 + light * 3) / 8; };
    out[i] = (p & 0xFF000000) | lift(p >> 16 & 255, 0xE8) << 16 | lift(p >> 8 & 255, 0xF0) << 8 | lift(p & 255, 0xFF);
  }
  return out;
}

// The wipe's rule: grey from 0 at the top left to 255 at the bottom right.
std::vector<uint32_t> Rule() {
  std::vector<uint32_t> out(size_t(kWidth) * kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t grey = uint32_t((x + y) * 255 / (kWidth + kHeight - 2));
      out[size_t(y) * kWidth + size_t(x)] = 0xFF000000 | grey << 16 | grey << 8 | grey;
    }
  }
  return out;
}

} // namespace

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(
      argc, argv,
      "usage: velscene <dawn.png> [<morning.png> <rule.png>]\n"
      "Writes the sample game's background, the town at dawn (PNG, with a margin around the 640 x 480\n"
      "screen); with two more names also the town in the morning and the rule picture of the wipe between them.\n",
      {1, 3});
  const std::vector<std::string>& names = arguments.names;
  TCanvas canvas(kLeft, kTop, kRight - kLeft, kBottom - kTop);
  PaintSky(canvas);
  PaintFarShore(canvas);
  PaintSea(canvas);
  PaintHill(canvas);
  const std::vector<uint32_t> pixels = canvas.Pixels();
  const auto write = [](const std::string& name, const std::vector<uint32_t>& picture, int32_t width,
                        int32_t height) {
    vel::tool::MakeFolderOf(name);
    if (vel::WritePng(name, picture.data(), width, height)) return true;
    std::fprintf(stderr, "velscene: cannot write %s\n", name.c_str());
    return false;
  };
  const int32_t width = canvas.Width(), height = canvas.Height();
  if (!write(names[0], pixels, width, height)) return EXIT_FAILURE;
  if (names.size() == 3 && (!write(names[1], Morning(pixels), width, height) || !write(names[2], Rule(), kWidth, kHeight)))
    return EXIT_FAILURE;
  return EXIT_SUCCESS;
}
