// velui: writes the sample game's message window and button pictures as
// animations (".b", "abmp11") of our own drawing.
//
//   velui <folder> [<system folder>]
//
// window.b (600 x 130): a translucent frame on its "*mesalpha" layer, which
// the player's window opacity setting fades, with the window's text on its
// "*messurface" layer, 560 x 106 at (20, 14), so scripts set the text area to
// (20, 14, 580, 120); the "*OnScroll" motion adds a blinking page-wait marker,
// and so does "*Wait", which the script selects while a finished line waits
// for its click.
// nameplate.b (184 x 32): the speaker's name above the window, its text layer
// 160 x 24 at (12, 4): text area (12, 4, 172, 28).
// notice.b (220 x 36): a short notice, its text layer 196 x 24 at (12, 6):
// text area (12, 6, 208, 30); "*Enable" shows it for a second, fades it out
// in half a second and draws nothing after.
// button.b (240 x 44): a box in three states ("*OffMouse", "*OnMouse",
// "*OnClick") with the button's text layer, 208 x 32 at (16, 6): text area
// (16, 6, 224, 38); the whole box is its hit area.
// With a system folder, the system menu's and the backlog's pictures too
// (screens.cpp).

#include "screens.h"
#include "../output_folder.h"
#include "../tool_arguments.h"

#include "base/stream.h"
#include "imaging/image/argb_image.h"
#include "support/abmp_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using vel::ABMPKeyRecord;
using vel::test::Bytes;
using vel::test::HitLayer;
using vel::test::PictureKey;
using vel::test::TABMPLayerSpec;
using vel::test::TABMPSpec;
using vel::test::TextLayer;

Bytes Bmp(vel::TARGB8888& image) {
  vel::TMemoryStream out;
  image.SaveToStream(&out);
  return out.TakeBytes();
}

// A box with rounded corners: `fill` inside a two-pixel `border`, transparent
// outside the corners.
Bytes RoundedBox(int32_t width, int32_t height, int32_t radius, uint32_t fill, uint32_t border) {
  vel::TARGB8888 image;
  image.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Distance into the nearest corner's circle, or 0 outside the corner squares.
      const int32_t cx = x < radius ? radius - x : x >= width - radius ? x - (width - radius - 1) : 0;
      const int32_t cy = y < radius ? radius - y : y >= height - radius ? y - (height - radius - 1) : 0;
      const int32_t d2 = cx * cx + cy * cy;
      uint32_t c = fill;
      if (d2 > radius * radius) c = 0;
      else if (d2 > (radius - 2) * (radius - 2) || x < 2 || y < 2 || x >= width - 2 || y >= height - 2) c = border;
      image.Store()->Row(y)[x] = c;
    }
  return Bmp(image);
}

// A small triangle pointing down: the page-wait marker.
Bytes Marker() {
  vel::TARGB8888 image;
  image.SetSize(14, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 14; ++x) image.Store()->Row(y)[x] = (x >= y && x < 14 - y) ? 0xFFFFE080 : 0;
  return Bmp(image);
}

TABMPLayerSpec Still(const std::string& name, uint8_t image, int16_t x, int16_t y, int16_t priority) {
  return {name, 12, 0, {PictureKey(0, image, x, y, priority)}};
}

TABMPSpec Window() {
  TABMPSpec spec;
  spec.dataName = "window";
  spec.width = 600;
  spec.height = 130;
  spec.pictures = {{"frame", 0, RoundedBox(600, 130, 14, 0xD0182038, 0xFFA0B0D0)}, {"marker", 0, Marker()}};
  // The layer named "*mesalpha" takes the player's window opacity setting.
  const TABMPLayerSpec frame = Still("*mesalpha", 0, 0, 0, 0);
  const TABMPLayerSpec text = TextLayer(20, 14, 560, 106);
  // Shown for 400 ms, hidden for 400 ms, then again.
  ABMPKeyRecord shown = PictureKey(0, 1, 572, 114, 2), hidden = PictureKey(400, 1, 572, 114, 2),
                again = PictureKey(800, 1, 572, 114, 2);
  hidden.drawType = 0;
  again.action = 1; // back to the first key
  const TABMPLayerSpec marker{"marker", 12, 0, {shown, hidden, again}};
  spec.motions = {
      {"*OffScroll", {frame, text}}, {"*OnScroll", {frame, text, marker}}, {"*Wait", {frame, text, marker}}};
  return spec;
}

TABMPSpec NamePlate() {
  TABMPSpec spec;
  spec.dataName = "nameplate";
  spec.width = 184;
  spec.height = 32;
  spec.pictures = {{"plate", 0, RoundedBox(184, 32, 10, 0xE0182038, 0xFFFFE080)}};
  spec.motions = {{"*Enable", {Still("plate", 0, 0, 0, 0), TextLayer(12, 4, 160, 24)}}};
  return spec;
}

// Keys that hold a layer for a second, fade it out over half a second and
// then draw nothing.
std::vector<ABMPKeyRecord> FadingKeys(ABMPKeyRecord shown) {
  ABMPKeyRecord held = shown, gone = shown;
  held.time = 1000;
  held.colourMode = 1;
  gone.time = 1500;
  gone.opacity = 0;
  gone.drawType = 0;
  return {shown, held, gone};
}

TABMPSpec Notice() {
  TABMPSpec spec;
  spec.dataName = "notice";
  spec.width = 220;
  spec.height = 36;
  spec.pictures = {{"box", 0, RoundedBox(220, 36, 10, 0xE0182038, 0xFF80FF80)}};
  const TABMPLayerSpec text = TextLayer(12, 6, 196, 24);
  const TABMPLayerSpec box{"box", 12, 0, FadingKeys(PictureKey(0, 0, 0, 0, 0))};
  spec.motions = {{"*Enable", {box, {text.name, 12, 0, FadingKeys(text.keys[0])}}}};
  return spec;
}

TABMPSpec Button() {
  TABMPSpec spec;
  spec.dataName = "button";
  spec.width = 240;
  spec.height = 44;
  spec.pictures = {{"off", 0, RoundedBox(240, 44, 10, 0xD0283050, 0xFF8090B0)},
                   {"on", 0, RoundedBox(240, 44, 10, 0xE0405C90, 0xFFFFE080)},
                   {"click", 0, RoundedBox(240, 44, 10, 0xF06080C0, 0xFFFFFFFF)}};
  const TABMPLayerSpec text = TextLayer(16, 6, 208, 32);
  const TABMPLayerSpec hit = HitLayer(240, 44);
  spec.motions = {{"*OffMouse", {Still("box", 0, 0, 0, 0), text, hit}},
                  {"*OnMouse", {Still("box", 1, 0, 0, 0), text, hit}},
                  {"*OnClick", {Still("box", 2, 0, 0, 0), text, hit}}};
  return spec;
}

bool Write(const std::string& path, const TABMPSpec& spec) {
  const bool written = vel::test::WriteABMPFile(path, spec);
  if (!written) std::fprintf(stderr, "velui: cannot write %s\n", path.c_str());
  return written;
}

} // namespace

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(
      argc, argv,
      "usage: velui <folder> [<system folder>]\n"
      "Writes the sample game's message window, button, name plate and notice animations (window.b,\n"
      "button.b, nameplate.b, notice.b) into the folder;\n"
      "with a system folder also the pictures of the system menu and the backlog.\n",
      {1, 2});
  const std::string& folder = arguments.names[0];
  vel::tool::MakeFolder(folder);
  const bool written = Write(folder + "/window.b", Window()) && Write(folder + "/button.b", Button()) &&
                       Write(folder + "/nameplate.b", NamePlate()) && Write(folder + "/notice.b", Notice()) &&
                       (arguments.names.size() < 2 || WriteScreens(arguments.names[1]));
  return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
