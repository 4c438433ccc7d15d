// The interface pictures: boxes with rounded corners, in three looks where
// they are buttons, and capital labels of the tools' pixel font.

#include "art.h"

#include "../pixel_font.h"

namespace veltutorial {

namespace {

using vel::paint::Box;
using vel::paint::Rgb;
using vel::paint::TCanvas;
using vel::paint::TColour;

// The label laid over the middle of the canvas, each font pixel `scale` x
// `scale` times its own size.
void Label(TCanvas& canvas, const std::string& text, int32_t scale, TColour colour) {
  const int32_t width = vel::pixel_font::Width(text) * scale, height = vel::pixel_font::kHeight * scale;
  const int32_t x0 = (canvas.Width() - width) / 2, y0 = (canvas.Height() - height) / 2;
  canvas.Fill(x0, y0, x0 + width, y0 + height,
              [&](double x, double y) {
                return vel::pixel_font::Lit(text, (static_cast<int32_t>(x) - x0) / scale,
                                            (static_cast<int32_t>(y) - y0) / scale);
              },
              colour);
}

// The three looks of a button: plain, under the pointer (a gold border) and
// pressed (lighter, a white border).
struct TLook {
  const char* name;
  uint32_t border, fill;
  double alpha;
};
constexpr TLook kLooks[] = {
    {"normal", 0x8090B0, 0x202A48, 0.85}, {"hover", 0xFFE080, 0x34487A, 0.9}, {"pressed", 0xFFFFFF, 0x5A78B8, 0.95}};

void AddButton(TArt& art, const std::string& stem, int32_t width, int32_t height, const std::string& label) {
  for (const TLook& look : kLooks) {
    TCanvas canvas = Box(width, height, 10, Rgb(look.border), Rgb(look.fill, look.alpha));
    if (!label.empty()) Label(canvas, label, 1, Rgb(0xFFFFFF));
    art.emplace_back(stem + "-" + look.name + ".png", std::move(canvas));
  }
}

TCanvas Title(const std::string& text, uint32_t colour) {
  TCanvas canvas(vel::pixel_font::Width(text) * 2 + 8, vel::pixel_font::kHeight * 2 + 8);
  Label(canvas, text, 2, Rgb(colour));
  return canvas;
}

TCanvas NoData() {
  TCanvas canvas = Box(128, 96, 6, Rgb(0x506080), Rgb(0x182038));
  canvas.Fill(0, 0, 128, 96, vel::paint::Ellipse(64, 48, 10, 10), Rgb(0x506080));
  return canvas;
}

// A gold ribbon across the top right corner of a 240 x 44 slot.
TCanvas NewMark() {
  TCanvas canvas(240, 44);
  canvas.Fill(200, 0, 240, 40, vel::paint::Polygon({{206, 0}, {222, 0}, {240, 18}, {240, 34}}), Rgb(0xFFD060));
  return canvas;
}

} // namespace

TArt Interface() {
  TArt art;
  AddButton(art, "ui/button", 240, 44, "");
  art.emplace_back("ui/window.png", Box(600, 130, 14, Rgb(0xA0B0D0), Rgb(0x141C30, 0.8)));
  AddButton(art, "ui/menu/save", 200, 48, "SAVE");
  AddButton(art, "ui/menu/load", 200, 48, "LOAD");
  AddButton(art, "ui/menu/close", 200, 48, "CLOSE");
  AddButton(art, "ui/file/back", 100, 32, "BACK");
  art.emplace_back("ui/file/save-title.png", Title("SAVE", 0xFFD060));
  art.emplace_back("ui/file/load-title.png", Title("LOAD", 0x90D0FF));
  art.emplace_back("ui/file/nodata.png", NoData());
  art.emplace_back("ui/file/new.png", NewMark());
  return art;
}

} // namespace veltutorial
