// velfile: writes the sample game's save and load screen pictures, of our own
// drawing, into a folder:
//
//   velfile <folder>
//
// page1.png to page3.png (50 x 30) and cancel.png (80 x 30): the page
// buttons, labelled with their numbers, and the button back to the game.
// nodata.png (128 x 96, the game's thumbnail size): the picture of an empty slot.
// new.png (36 x 16): the marker on the newest save.

#include "../paint.h"
#include "../pixel_font.h"
#include "../tool_arguments.h"
#include "platform/png_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using vel::paint::Polygon;
using vel::paint::Rgb;
using vel::paint::TCanvas;
using vel::paint::TColour;

// Inside a rectangle with rounded corners of radius r.
auto RoundedBox(double x0, double y0, double x1, double y1, double r) {
  return [=](double x, double y) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    const double cx = x < x0 + r ? x0 + r : (x > x1 - r ? x1 - r : x);
    const double cy = y < y0 + r ? y0 + r : (y > y1 - r ? y1 - r : y);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}

// A box: `fill` inside a two-pixel `border`.
TCanvas Box(int32_t width, int32_t height, uint32_t border, uint32_t fill) {
  TCanvas canvas(width, height);
  canvas.Fill(0, 0, width, height, RoundedBox(0, 0, width, height, 6), Rgb(border));
  canvas.Fill(0, 0, width, height, RoundedBox(2, 2, width - 2, height - 2, 4), Rgb(fill, 0.92));
  return canvas;
}

// A button: the box with its label in white in the middle.
TCanvas Button(int32_t width, int32_t height, uint32_t fill, const std::string& label) {
  TCanvas canvas = Box(width, height, 0x8090B0, fill);
  const int32_t x0 = (width - vel::pixel_font::Width(label)) / 2;
  const int32_t y0 = (height - vel::pixel_font::kHeight) / 2;
  canvas.Fill(x0, y0, x0 + vel::pixel_font::Width(label), y0 + vel::pixel_font::kHeight,
              [&](double x, double y) {
                return vel::pixel_font::Lit(label, static_cast<int32_t>(x) - x0, static_cast<int32_t>(y) - y0);
              },
              Rgb(0xFFFFFF));
  return canvas;
}

TCanvas NoData() {
  TCanvas canvas(128, 96);
  canvas.Wash([](double, double) { return Rgb(0x303848); });
  // Two diagonals across the empty frame.
  canvas.Fill(0, 0, 128, 96, Polygon({{0, 0}, {6, 0}, {128, 90}, {128, 96}, {122, 96}, {0, 6}}), Rgb(0x505A70));
  canvas.Fill(0, 0, 128, 96, Polygon({{128, 0}, {128, 6}, {6, 96}, {0, 96}, {0, 90}, {122, 0}}), Rgb(0x505A70));
  return canvas;
}

bool Write(const std::string& folder, const char* name, const TCanvas& canvas) {
  const std::vector<uint32_t> pixels = canvas.Pixels();
  if (vel::WritePng(folder + "/" + name, pixels.data(), canvas.Width(), canvas.Height())) return true;
  std::fprintf(stderr, "velfile: cannot write %s\n", name);
  return false;
}

} // namespace

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(
      argc, argv,
      "usage: velfile <folder>\n"
      "Writes the sample game's save and load screen pictures into the folder: page1.png to page3.png,\n"
      "cancel.png, nodata.png and new.png.\n",
      {1});
  const std::string& folder = arguments.names[0];
  const bool written = Write(folder, "page1.png", Button(50, 30, 0x405080, "1")) &&
                       Write(folder, "page2.png", Button(50, 30, 0x405080, "2")) &&
                       Write(folder, "page3.png", Button(50, 30, 0x405080, "3")) &&
                       Write(folder, "cancel.png", Button(80, 30, 0x604040, "BACK")) &&
                       Write(folder, "nodata.png", NoData()) && Write(folder, "new.png", Box(36, 16, 0xFFE080, 0xC03020));
  return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
