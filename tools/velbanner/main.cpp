// velbanner: writes the start-up menu's banner animation (".b", "abmp11") of
// our own drawing, 240 x 240: an evening sky over two hills, a moon that rises
// and sinks again every eight seconds and a star that twinkles.
//
//   velbanner <output.b>

#include "../canvas_bmp.h"
#include "../output_folder.h"
#include "../paint.h"
#include "../tool_arguments.h"
#include "support/abmp_writer.h"

#include <cmath>
#include <cstdio>

namespace {

using vel::ABMPKeyRecord;
using vel::paint::CanvasBmp;
using vel::paint::Ellipse;
using vel::paint::Mix;
using vel::paint::Rgb;
using vel::paint::TCanvas;
using vel::test::Bytes;
using vel::test::PictureKey;

constexpr int32_t kSize = 240;

Bytes SkyPicture() {
  TCanvas canvas(kSize, kSize);
  canvas.Wash([](double, double y) { return Mix(Rgb(0x1B2A5C), Rgb(0xE89A6B), y / kSize); });
  return CanvasBmp(canvas);
}

// The hills lie in front of the moon, so they are a picture of their own.
Bytes HillsPicture() {
  TCanvas canvas(kSize, 80);
  canvas.Fill(0, 0, kSize, 80, [](double x, double y) { return y > 40 + 22 * std::cos((x - 60) / 45.0); },
              Rgb(0x2E3B2A));
  canvas.Fill(0, 0, kSize, 80, [](double x, double y) { return y > 55 + 14 * std::cos((x - 190) / 35.0); },
              Rgb(0x1F291C));
  return CanvasBmp(canvas);
}

Bytes MoonPicture() {
  TCanvas canvas(44, 44);
  canvas.Fill(0, 0, 44, 44, Ellipse(22, 22, 20, 20), Rgb(0xF6EBC4));
  canvas.Fill(0, 0, 44, 44, Ellipse(15, 17, 4, 4), Rgb(0xE2D3A6));
  canvas.Fill(0, 0, 44, 44, Ellipse(27, 29, 6, 5), Rgb(0xE2D3A6));
  return CanvasBmp(canvas);
}

Bytes StarPicture() {
  TCanvas canvas(14, 14);
  canvas.Fill(
      0, 0, 14, 14,
      [](double x, double y) { return std::abs(x - 7) * std::abs(y - 7) < 2.2 && std::hypot(x - 7, y - 7) < 7; },
      Rgb(0xFFFFFF));
  return CanvasBmp(canvas);
}

vel::test::TABMPSpec Banner() {
  vel::test::TABMPSpec spec;
  spec.dataName = "startup";
  spec.width = kSize;
  spec.height = kSize;
  spec.pictures = {{"sky", 0, SkyPicture()},
                   {"hills", 0, HillsPicture()},
                   {"moon", 0, MoonPicture()},
                   {"star", 0, StarPicture()}};

  vel::test::TABMPLayerSpec sky{"sky", 12, 0, {PictureKey(0, 0, 0, 0, 0)}};
  // The moon rises from behind the hills for four seconds and sinks again.
  ABMPKeyRecord low = PictureKey(0, 2, 150, 190, 1), high = PictureKey(4000, 2, 150, 40, 1),
                back = PictureKey(8000, 2, 150, 190, 1);
  low.positionMode = high.positionMode = 1;
  back.action = 1; // again from key 0
  vel::test::TABMPLayerSpec moon{"moon", 12, 0, {low, high, back}};
  vel::test::TABMPLayerSpec hills{"hills", 12, 0, {PictureKey(0, 1, 0, kSize - 80, 2)}};
  // The star fades and brightens once a second.
  ABMPKeyRecord bright = PictureKey(0, 3, 48, 36, 3), dim = PictureKey(500, 3, 48, 36, 3),
                again = PictureKey(1000, 3, 48, 36, 3);
  bright.colourMode = dim.colourMode = 1;
  dim.opacity = 60;
  again.action = 1;
  vel::test::TABMPLayerSpec star{"star", 12, 0, {bright, dim, again}};

  spec.motions.push_back({"evening", {sky, moon, hills, star}});
  return spec;
}

} // namespace

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(
      argc, argv,
      "usage: velbanner <output.b>\n"
      "Writes the sample game's start-up banner, a 240 x 240 animation: a moon over two hills at dusk.\n",
      {1});
  const std::string& output = arguments.names[0];
  vel::tool::MakeFolderOf(output);
  if (!vel::test::WriteABMPFile(output, Banner())) {
    std::fprintf(stderr, "velbanner: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
