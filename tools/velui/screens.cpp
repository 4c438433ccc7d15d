// The system menu's buttons and the backlog's scroll bar and voice icon.
//
// System\Menu\save.b, load.b, qsave.b, qload.b, config.b, log.b and close.b
// (200 x 48): a box with its label in capitals in the motions the menu and
// buttons play: "*enable", "*disable" (nothing drawn), "*OffMouse",
// "*OnMouse", "*OnClick", "*OnLock" (dimmed) and "*OnCheck" (bright border);
// the whole box is the hit area.
// System\Log\bar.bmp (16 x 400), thumb.bmp (16 x 48) and voice.bmp (20 x 20).

#include "screens.h"

#include "../output_folder.h"
#include "../pixel_font.h"

#include "base/stream.h"
#include "imaging/image/argb_image.h"
#include "support/abmp_writer.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace {

using vel::ABMPKeyRecord;
using vel::test::Bytes;
using vel::test::PictureKey;
using vel::test::TABMPLayerSpec;
using vel::test::TABMPSpec;

constexpr int32_t kButtonWidth = 200;
constexpr int32_t kButtonHeight = 48;

Bytes Encode(vel::TARGB8888& image) {
  vel::TMemoryStream out;
  image.SaveToStream(&out);
  return out.TakeBytes();
}

// A picture painted pixel by pixel.
Bytes Paint(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour) {
  vel::TARGB8888 image;
  image.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) image.Store()->Row(y)[x] = colour(x, y);
  return Encode(image);
}

// The button's box: `fill` inside a two-pixel `border`.
Bytes Box(uint32_t fill, uint32_t border) {
  return Paint(kButtonWidth, kButtonHeight, [=](int32_t x, int32_t y) {
    const bool edge = x < 2 || y < 2 || x >= kButtonWidth - 2 || y >= kButtonHeight - 2;
    return edge ? border : fill;
  });
}

using vel::pixel_font::kHeight;
using vel::pixel_font::Width;

// The label in white on a clear picture just wide enough for it.
Bytes Label(const std::string& text) {
  return Paint(Width(text), kHeight,
               [&](int32_t x, int32_t y) -> uint32_t { return vel::pixel_font::Lit(text, x, y) ? 0xFFFFFFFFu : 0u; });
}

TABMPSpec Button(const std::string& name, const std::string& label) {
  TABMPSpec spec;
  spec.dataName = name;
  spec.width = kButtonWidth;
  spec.height = kButtonHeight;
  spec.pictures = {{"off", 0, Box(0xE0283050, 0xFF8090B0)},
                   {"on", 0, Box(0xF0405C90, 0xFFFFE080)},
                   {"click", 0, Box(0xFF6080C0, 0xFFFFFFFF)},
                   {"lock", 0, Box(0x80202020, 0xFF505050)},
                   {"check", 0, Box(0xF0405C90, 0xFF80FF80)},
                   {"label", 0, Label(label)}};
  const TABMPLayerSpec hit = vel::test::HitLayer(kButtonWidth, kButtonHeight);
  const int16_t labelX = static_cast<int16_t>((kButtonWidth - Width(label)) / 2);
  const TABMPLayerSpec sign{"label", 12, 0, {PictureKey(0, 5, labelX, (kButtonHeight - kHeight) / 2, 1)}};
  const auto look = [&](uint8_t box) {
    return std::vector<TABMPLayerSpec>{{"box", 12, 0, {PictureKey(0, box, 0, 0, 0)}}, sign, hit};
  };
  ABMPKeyRecord none = PictureKey(0, 0, 0, 0, 0);
  none.drawType = 0;
  spec.motions = {{"*enable", look(0)},   {"*OffMouse", look(0)},
                  {"*OnMouse", look(1)},  {"*OnClick", look(2)},
                  {"*OnLock", look(3)},   {"*OffLock", look(0)},
                  {"*OnCheck", look(4)},  {"*OffCheck", look(0)},
                  {"*disable", {{"box", 12, 0, {none}}}}};
  return spec;
}

bool Write(const std::string& path, const Bytes& bytes) {
  vel::tool::MakeFolderOf(path);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "velui: cannot write %s\n", path.c_str());
  return bool(out);
}

} // namespace

bool WriteScreens(const std::string& system) {
  const Bytes bar = Paint(16, 400, [](int32_t x, int32_t) { return x < 2 || x >= 14 ? 0xFF8090B0u : 0xC0182038u; });
  const Bytes thumb = Paint(16, 48, [](int32_t, int32_t) { return 0xFFFFE080u; });
  const Bytes voice = Paint(20, 20, [](int32_t x, int32_t y) {
    const bool body = x < 8 && y >= 6 && y < 14;
    const bool horn = x >= 8 && x < 14 && y >= 6 - (x - 8) && y < 14 + (x - 8);
    const bool wave = x >= 16 && y >= 4 && y < 16;
    return body || horn || wave ? 0xFF80FF80u : 0u;
  });
  const std::pair<const char*, const char*> buttons[] = {
      {"save", "SAVE"},     {"load", "LOAD"}, {"qsave", "QUICK SAVE"}, {"qload", "QUICK LOAD"},
      {"config", "CONFIG"}, {"log", "BACKLOG"}, {"close", "CLOSE"}};
  for (const auto& [name, label] : buttons)
    if (!Write(system + "/Menu/" + name + ".b", vel::test::WriteABMP(Button(name, label)))) return false;
  return Write(system + "/Log/bar.bmp", bar) && Write(system + "/Log/thumb.bmp", thumb) &&
         Write(system + "/Log/voice.bmp", voice);
}
