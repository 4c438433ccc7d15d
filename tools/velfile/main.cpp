// velfile: writes the sample game's save and load screen pictures, of our own
// drawing, into a folder:
//
//   velfile <folder>
//
// Each screen has its own colour, amber for saving and sky blue for loading,
// and its own title:
// save_title.bmp and load_title.bmp (576 x 44): "SAVE" or "LOAD" in large
// capitals over a rule in the screen's colour, clear around them.
// save_slot.b and load_slot.b (184 x 168): a slot's card, with a frame for the
// thumbnail (128 x 96 at (28, 10)) and the slot's text layer, 168 x 48 at
// (8, 112): text area (8, 112, 176, 160). Motions "*OffMouse", "*OnMouse",
// "*OnClick" and "*OnCheck" (the selected slot, filled with the screen's
// colour); the whole card is its hit area.
// back.b (80 x 30): the button back to the game, labelled BACK, lit under the
// pointer.
// nodata.png (128 x 96, the game's thumbnail size): the picture of an empty slot.
// new.bmp (184 x 136): the marker on the newest save, laid over its card: a red
// badge reading NEW at the right end of the card's first text line, clear
// elsewhere, so that it covers neither the slot's number nor its thumbnail.

#include "../canvas_bmp.h"
#include "../output_folder.h"
#include "../paint.h"
#include "../pixel_font.h"
#include "../tool_arguments.h"
#include "platform/png_writer.h"
#include "support/abmp_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using vel::paint::Box;
using vel::paint::CanvasBmp;
using vel::paint::Polygon;
using vel::paint::Rgb;
using vel::paint::RoundedBox;
using vel::paint::TCanvas;
using vel::paint::TColour;
using vel::test::Bytes;
using vel::test::PictureKey;
using vel::test::TABMPLayerSpec;
using vel::test::TABMPSpec;

constexpr int32_t kCardWidth = 184;
constexpr int32_t kCardHeight = 168;
constexpr int32_t kThumbX = 28;
constexpr int32_t kThumbY = 10;
constexpr int32_t kTextX = 8;
constexpr int32_t kTextY = 112;

struct TScreenLook {
  const char* name;
  const char* title;
  uint32_t accent;
  uint32_t fill;
};
constexpr TScreenLook kSave{"save", "SAVE", 0xF0A040, 0x2A1E14};
constexpr TScreenLook kLoad{"load", "LOAD", 0x60B8F0, 0x142436};

// The label in `colour`, its pixel-font pixels `scale` times the font's own
// size, with its top left corner at (x0, y0).
void Label(TCanvas& canvas, const std::string& label, int32_t x0, int32_t y0, int32_t scale, uint32_t colour) {
  using vel::pixel_font::kHeight;
  using vel::pixel_font::Width;
  canvas.Fill(x0, y0, x0 + Width(label) * scale, y0 + kHeight * scale,
              [&](double x, double y) {
                return vel::pixel_font::Lit(label, (static_cast<int32_t>(x) - x0) / scale,
                                            (static_cast<int32_t>(y) - y0) / scale);
              },
              Rgb(colour));
}

int32_t LabelX(int32_t width, const std::string& label) { return (width - vel::pixel_font::Width(label)) / 2; }
int32_t LabelY(int32_t height) { return (height - vel::pixel_font::kHeight) / 2; }

TABMPLayerSpec Still(uint8_t image) { return {"box", 12, 0, {PictureKey(0, image, 0, 0, 0)}}; }

TCanvas Card(const TScreenLook& look, uint32_t border, TColour fill) {
  TCanvas canvas = Box(kCardWidth, kCardHeight, 6, Rgb(border), fill);
  // A dark frame one pixel around the thumbnail.
  canvas.Fill(kThumbX - 2, kThumbY - 2, kThumbX + 130, kThumbY + 98,
              RoundedBox(kThumbX - 2, kThumbY - 2, kThumbX + 130, kThumbY + 98, 2), Rgb(look.fill));
  canvas.Fill(kThumbX - 1, kThumbY - 1, kThumbX + 129, kThumbY + 97,
              RoundedBox(kThumbX - 1, kThumbY - 1, kThumbX + 129, kThumbY + 97, 1), Rgb(0x000000));
  return canvas;
}

TABMPSpec Slot(const TScreenLook& look) {
  TABMPSpec spec;
  spec.dataName = std::string(look.name) + "_slot";
  spec.width = kCardWidth;
  spec.height = kCardHeight;
  const TColour dark = Rgb(look.fill, 0.9);
  spec.pictures = {{"off", 0, CanvasBmp(Card(look, 0x707888, dark))},
                   {"on", 0, CanvasBmp(Card(look, look.accent, dark))},
                   {"click", 0, CanvasBmp(Card(look, 0xFFFFFF, vel::paint::Mix(dark, Rgb(look.accent, 0.9), 0.5)))},
                   {"check", 0, CanvasBmp(Card(look, 0xFFFFFF, vel::paint::Mix(dark, Rgb(look.accent, 0.9), 0.35)))}};
  const TABMPLayerSpec text = vel::test::TextLayer(kTextX, kTextY, kCardWidth - 2 * kTextX, 48);
  const TABMPLayerSpec hit = vel::test::HitLayer(kCardWidth, kCardHeight);
  spec.motions = {{"*OffMouse", {Still(0), text, hit}},
                  {"*OnMouse", {Still(1), text, hit}},
                  {"*OnClick", {Still(2), text, hit}},
                  {"*OnCheck", {Still(3), text, hit}}};
  return spec;
}

TCanvas BackPicture(uint32_t border, uint32_t fill) {
  TCanvas canvas = Box(80, 30, 6, Rgb(border), Rgb(fill, 0.92));
  Label(canvas, "BACK", LabelX(80, "BACK"), LabelY(30), 1, 0xFFFFFF);
  return canvas;
}

TABMPSpec Back() {
  TABMPSpec spec;
  spec.dataName = "back";
  spec.width = 80;
  spec.height = 30;
  spec.pictures = {{"off", 0, CanvasBmp(BackPicture(0x8090B0, 0x604040))},
                   {"on", 0, CanvasBmp(BackPicture(0xFFE080, 0x805050))},
                   {"click", 0, CanvasBmp(BackPicture(0xFFFFFF, 0xA06060))}};
  const TABMPLayerSpec hit = vel::test::HitLayer(80, 30);
  spec.motions = {{"*OffMouse", {Still(0), hit}}, {"*OnMouse", {Still(1), hit}}, {"*OnClick", {Still(2), hit}}};
  return spec;
}

TCanvas Title(const TScreenLook& look) {
  TCanvas canvas(576, 44);
  Label(canvas, look.title, 0, 0, 2, look.accent);
  canvas.Fill(0, 38, 576, 41, [](double, double) { return true; }, Rgb(look.accent, 0.8));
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

TCanvas NewMarker() {
  TCanvas canvas(kCardWidth, 136);
  constexpr int32_t x0 = 128, y0 = 115, width = 46, height = 20;
  canvas.Fill(x0, y0, x0 + width, y0 + height, RoundedBox(x0, y0, x0 + width, y0 + height, 5), Rgb(0xFFE080));
  canvas.Fill(x0, y0, x0 + width, y0 + height, RoundedBox(x0 + 2, y0 + 2, x0 + width - 2, y0 + height - 2, 3),
              Rgb(0xC03020));
  Label(canvas, "NEW", x0 + LabelX(width, "NEW"), y0 + LabelY(height), 1, 0xFFFFFF);
  return canvas;
}

// Says which file failed; false.
bool CannotWrite(const std::string& folder, const std::string& name) {
  std::fprintf(stderr, "velfile: cannot write %s/%s\n", folder.c_str(), name.c_str());
  return false;
}

// An opaque picture as a PNG file.
bool WritePicture(const std::string& folder, const std::string& name, const TCanvas& canvas) {
  const std::vector<uint32_t> pixels = canvas.Pixels();
  if (vel::WritePng(folder + "/" + name, pixels.data(), canvas.Width(), canvas.Height())) return true;
  return CannotWrite(folder, name);
}

// A picture with clear parts as a 32-bit BMP file, which keeps its alpha.
bool WriteClearPicture(const std::string& folder, const std::string& name, const TCanvas& canvas) {
  const Bytes bytes = CanvasBmp(canvas);
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (out) return true;
  return CannotWrite(folder, name);
}

bool WriteAnimation(const std::string& folder, const std::string& name, const TABMPSpec& spec) {
  if (vel::test::WriteABMPFile(folder + "/" + name, spec)) return true;
  return CannotWrite(folder, name);
}

bool WriteScreen(const std::string& folder, const TScreenLook& look) {
  return WriteClearPicture(folder, std::string(look.name) + "_title.bmp", Title(look)) &&
         WriteAnimation(folder, std::string(look.name) + "_slot.b", Slot(look));
}

} // namespace

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(
      argc, argv,
      "usage: velfile <folder>\n"
      "Writes the sample game's save and load screen pictures into the folder: each screen's title, slot\n"
      "and back buttons, the empty-slot picture and the new-save badge.\n",
      {1});
  const std::string& folder = arguments.names[0];
  vel::tool::MakeFolder(folder);
  const bool written = WriteScreen(folder, kSave) && WriteScreen(folder, kLoad) &&
                       WriteAnimation(folder, "back.b", Back()) && WritePicture(folder, "nodata.png", NoData()) &&
                       WriteClearPicture(folder, "new.bmp", NewMarker());
  return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
