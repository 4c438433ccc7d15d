// velchara: writes a small character animation (".b", "abmp11") of our own
// drawing: Mina in a red coat and a cream scarf, from the head down to below
// the knees so that her figure goes on behind the message window. Her body
// breathes in a loop and her eyes blink after random pauses.
//
//   velchara <output.b>

#include "../canvas_bmp.h"
#include "../output_folder.h"
#include "../paint.h"
#include "../tool_arguments.h"
#include "support/abmp_writer.h"

#include <cstdio>

namespace {

using vel::ABMPKeyRecord;
using vel::paint::CanvasBmp;
using vel::paint::Ellipse;
using vel::paint::Mix;
using vel::paint::Polygon;
using vel::paint::Rgb;
using vel::paint::SmoothStep;
using vel::paint::TCanvas;
using vel::paint::TColour;
using vel::test::Bytes;
using vel::test::PictureKey;

// The picture runs a few rows past the bottom of the screen where the script
// places it, so that neither breathing nor the camera's shake lifts its lower
// edge into view.
constexpr int32_t kWidth = 220;
constexpr int32_t kHeight = 380;
constexpr double kCentre = kWidth / 2.0;
constexpr int32_t kEyesX = 82, kEyesY = 84;

const TColour kHair = Rgb(0x4A2A22);
const TColour kSkin = Rgb(0xF8DCC8);

// Whatever breathes: the hair behind her, the neck, the coat and the scarf.
Bytes BodyPicture() {
  TCanvas canvas(kWidth, kHeight);
  const auto backHair = [](double x, double y) {
    return Ellipse(kCentre, 92, 60, 66)(x, y) || Ellipse(kCentre, 150, 62, 62)(x, y);
  };
  canvas.Fill(0, 0, kWidth, 220, backHair, kHair);
  canvas.Fill(90, 110, 130, 170, Polygon({{98, 110}, {122, 110}, {124, 168}, {96, 168}}), Rgb(0xEBC2AC));

  const auto coat = [](double x, double y) {
    const double dx = std::abs(x - kCentre);
    if (y < 158) return false;
    // Round shoulders, then a coat that widens a little toward its hem.
    if (y < 200) return Ellipse(kCentre, 214, 84, 56)(x, y);
    return dx < 84 + (y - 200) * 0.1;
  };
  canvas.Fill(0, 150, kWidth, kHeight, coat, [](double x, double y) {
    // Lit from the left, the sleeves' seams and folds a shade darker.
    TColour c = Mix(Rgb(0xD9464C), Rgb(0x8C2230), SmoothStep(40, 200, x + (y - 160) * 0.2));
    const double dx = std::abs(x - kCentre);
    const double seam = 1 - SmoothStep(0, 3, std::abs(dx - (58 + (y - 200) * 0.08)));
    return y > 206 ? Mix(c, Rgb(0x6E1A26), 0.45 * seam) : c;
  });
  // The coat's front edge and its gold buttons.
  canvas.Fill(108, 170, 114, kHeight, [](double x, double y) { return y > 172 && std::abs(x - 111) < 1.2; },
              Rgb(0x5E1620));
  for (double y : {222.0, 262.0, 302.0, 342.0})
    canvas.Fill(114, int32_t(y) - 6, 128, int32_t(y) + 7, Ellipse(121, y, 4.5, 4.5), Rgb(0xF2C45A));

  // The scarf round her neck, one end hanging in front.
  const TColour scarf = Rgb(0xF4EAD2), shade = Rgb(0xCDBFA4);
  canvas.Fill(60, 140, 160, 190, Ellipse(kCentre, 164, 44, 17), [&](double, double y) {
    return Mix(scarf, shade, SmoothStep(160, 180, y));
  });
  canvas.Fill(80, 160, 120, 260, Polygon({{86, 170}, {108, 172}, {104, 252}, {82, 246}}),
              [&](double x, double) { return Mix(scarf, shade, SmoothStep(86, 108, x)); });
  // Two blue stripes near its end.
  for (double y : {228.0, 236.0})
    canvas.Fill(80, int32_t(y) - 3, 110, int32_t(y) + 3,
                [y](double x, double py) { return std::abs(py - (y - (x - 84) * 0.03)) < 1.4 && x > 83 && x < 106; },
                Rgb(0x3A7FA8));
  return CanvasBmp(canvas);
}

// The face and the hair in front of it; the eyes are a layer of their own.
Bytes HeadPicture() {
  TCanvas canvas(kWidth, kHeight);
  const auto face = [](double x, double y) {
    return Ellipse(kCentre, 84, 42, 42)(x, y) || Ellipse(kCentre, 100, 34, 38)(x, y);
  };
  canvas.Fill(60, 30, 160, 145, face, [](double x, double y) {
    return Mix(kSkin, Rgb(0xEAC0A8), SmoothStep(60, 160, x + (y - 60) * 0.3));
  });
  for (double x : {kCentre - 24, kCentre + 24})
    canvas.Fill(int32_t(x) - 10, 100, int32_t(x) + 11, 116, Ellipse(x, 108, 8, 4), Rgb(0xF08080, 0.35));
  // A small smile.
  canvas.Fill(100, 110, 121, 124,
              [](double x, double y) { return Ellipse(kCentre, 116, 7, 4)(x, y) && !Ellipse(kCentre, 113, 8, 4)(x, y); },
              Rgb(0xB5524A));
  // Bangs with a scalloped edge, and two locks down the sides of the face.
  const auto bangs = [](double x, double y) {
    const double edge = 71 + 7 * (0.5 + 0.5 * std::cos((x - kCentre) / 4.5)) + std::abs(x - kCentre) * 0.12;
    return Ellipse(kCentre, 74, 50, 50)(x, y) && y < edge;
  };
  canvas.Fill(50, 15, 170, 100, bangs, [](double x, double y) {
    return Mix(Rgb(0x6A3E30), kHair, SmoothStep(20, 90, y + (x - 60) * 0.2));
  });
  canvas.Fill(50, 60, 90, 175, Polygon({{61, 66}, {76, 78}, {74, 132}, {70, 166}, {58, 150}}), kHair);
  canvas.Fill(130, 60, 170, 175, Polygon({{159, 66}, {144, 78}, {146, 132}, {150, 166}, {162, 150}}), kHair);
  // A red ribbon in her hair.
  canvas.Fill(130, 24, 160, 50, [](double x, double y) {
    return Ellipse(138, 36, 8, 6)(x, y) || Ellipse(152, 32, 8, 6)(x, y) || Ellipse(145, 35, 3.5, 3.5)(x, y);
  }, Rgb(0xD9464C));
  return CanvasBmp(canvas);
}

// Two eyes, 56 x 18: open (dark brown with a light) or closed (a lash line).
Bytes EyesPicture(bool open) {
  TCanvas canvas(56, 18);
  for (double cx : {10.0, 46.0}) {
    if (open) {
      canvas.Fill(0, 0, 56, 18, Ellipse(cx, 10, 6.5, 7.5),
                  [](double, double y) { return Mix(Rgb(0x2A1814), Rgb(0x8A5038), SmoothStep(5, 16, y)); });
      canvas.Fill(0, 0, 56, 18, Ellipse(cx - 2, 7, 2.2, 2.4), Rgb(0xFFFFFF));
    } else {
      canvas.Fill(0, 0, 56, 18, [cx](double x, double y) {
        return Ellipse(cx, 9, 8, 5)(x, y) && !Ellipse(cx, 7.5, 8, 5)(x, y);
      }, Rgb(0x2A1814));
    }
  }
  return CanvasBmp(canvas);
}

vel::test::TABMPSpec Character() {
  vel::test::TABMPSpec spec;
  spec.dataName = "chara";
  spec.width = kWidth;
  spec.height = kHeight;
  spec.pictures = {{"body", 0, BodyPicture()},
                   {"head", 0, HeadPicture()},
                   {"eyes", 0, EyesPicture(true)},
                   {"blink", 0, EyesPicture(false)}};

  // Body: rises 2 pixels and back over two seconds, then loops.
  ABMPKeyRecord rest = PictureKey(0, 0, 0, 0, 0), up = PictureKey(1000, 0, 0, -2, 0),
                back = PictureKey(2000, 0, 0, 0, 0);
  rest.positionMode = up.positionMode = 1;
  back.action = 1; // jump to key 0
  vel::test::TABMPLayerSpec body{"body", 12, 0, {rest, up, back}};
  vel::test::TABMPLayerSpec head{"head", 12, 0, {PictureKey(0, 1, 0, 0, 1)}};

  // Eyes: open for a random 0-4 s, shut for 120 ms, then again.
  ABMPKeyRecord open = PictureKey(0, 2, kEyesX, kEyesY, 2), shut = PictureKey(50, 3, kEyesX, kEyesY, 2),
                reopen = PictureKey(170, 2, kEyesX, kEyesY, 2), again = PictureKey(220, 2, kEyesX, kEyesY, 2);
  open.action = 3; // random wait of up to a1 seconds
  open.args[0] = 4;
  again.action = 1;
  vel::test::TABMPLayerSpec eyes{"eyes", 12, 0, {open, shut, reopen, again}};

  spec.motions.push_back({"normal", {body, head, eyes}});
  return spec;
}

} // namespace

int main(int argc, char** argv) {
  const auto arguments = vel::tool::ReadToolArguments(
      argc, argv,
      "usage: velchara <output.b>\n"
      "Writes the sample game's character, an animation of Mina that breathes and blinks.\n",
      {1});
  const std::string& output = arguments.names[0];
  vel::tool::MakeFolderOf(output);
  if (!vel::test::WriteABMPFile(output, Character())) {
    std::fprintf(stderr, "velchara: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
