// velchara: writes a small character animation (".b", "abmp11") of our own
// drawing: a body layer that breathes in a loop and an eyes layer that blinks
// after random pauses.
//
//   velchara <output.b>

#include "base/stream.h"
#include "imaging/argb_image.h"
#include "support/abmp_writer.h"

#include <cstdio>
#include <fstream>

namespace {

using vel::ABMPKeyRecord;
using vel::test::Bytes;

constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 160;

Bytes Bmp(vel::TARGB8888& image) {
  vel::TMemoryStream out;
  image.SaveToStream(&out);
  return out.TakeBytes();
}

// A figure: a round head over a rounded body, on a transparent ground.
Bytes BodyPicture() {
  vel::TARGB8888 image;
  image.SetSize(kWidth, kHeight);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const int32_t hx = x - 48, hy = y - 36, bx = x - 48, by = y - 130;
      uint32_t c = 0x00000000;
      if (hx * hx + hy * hy < 30 * 30) c = 0xFFF3D2B8;                   // face
      else if (bx * bx * 4 + by * by < 44 * 44 * 4 && y > 66) c = 0xFF3A6EA5; // coat
      image.Store()->Row(y)[x] = c;
    }
  return Bmp(image);
}

// Two eyes 24 x 8: open (dark ovals) or closed (a line).
Bytes EyesPicture(bool open) {
  vel::TARGB8888 image;
  image.SetSize(24, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 24; ++x) {
      const int32_t ex = (x < 12 ? x - 4 : x - 19), ey = y - 4;
      const bool ink = open ? ex * ex + ey * ey <= 9 : (y == 5 && ex * ex <= 9);
      image.Store()->Row(y)[x] = ink ? 0xFF202020 : 0x00000000;
    }
  return Bmp(image);
}

ABMPKeyRecord Key(int32_t time, uint8_t image, int16_t x, int16_t y) {
  ABMPKeyRecord k;
  k.time = time;
  k.drawType = 2;
  k.image = image;
  k.rect = {x, y, 0, 0};
  return k;
}

vel::test::TABMPSpec Character() {
  vel::test::TABMPSpec spec;
  spec.dataName = "chara";
  spec.width = kWidth;
  spec.height = kHeight;
  spec.pictures = {{"body", 0, BodyPicture()}, {"eyes", 0, EyesPicture(true)}, {"blink", 0, EyesPicture(false)}};

  // Body: rises 2 pixels and back over two seconds, then loops.
  ABMPKeyRecord rest = Key(0, 0, 0, 0), up = Key(1000, 0, 0, -2), back = Key(2000, 0, 0, 0);
  rest.positionMode = up.positionMode = 1;
  back.action = 1; // jump to key 0
  vel::test::TABMPLayerSpec body{"body", 12, 0, {rest, up, back}};

  // Eyes: open for a random 0-4 s, shut for 120 ms, then again.
  ABMPKeyRecord open = Key(0, 1, 36, 32), shut = Key(50, 2, 36, 32), reopen = Key(170, 1, 36, 32),
                again = Key(220, 1, 36, 32);
  open.action = 3; // random wait of up to a1 seconds
  open.args[0] = 4;
  again.action = 1;
  vel::test::TABMPLayerSpec eyes{"eyes", 12, 0, {open, shut, reopen, again}};

  spec.motions.push_back({"normal", {body, eyes}});
  return spec;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velchara <output.b>\n");
    return 2;
  }
  const Bytes file = vel::test::WriteABMP(Character());
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "velchara: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
