// Reads arbitrary bytes as "system\etc\RandomTable.dat" through the data layer
// into the random table, as the engine does at start, then draws from it: by
// hand over a spread of ranges, as the random waits of an animation (whose
// two wait lengths are the bytes after the table) and as the shaking moves of
// the animation's keys and of an image object. Entries may be any 32-bit
// value, negative ones included; every draw must stay in its range.
#include "base/data_access.h"
#include "base/error_log.h"
#include "base/table_math.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/caches.h"
#include "imaging/draw/draw_list.h"
#include "objects/image_lib.h"
#include "support/abmp_writer.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::string_view kTableName = "system\\etc\\RandomTable.dat";
constexpr size_t kTableBytes = 4096;

// A draw of TableRandom(n) lies in (-n, n) for n > 0 and in (-s - s / 2, s - s / 2)
// for s = -n when n < 0 (the remainder takes the entry's sign). Ranges that
// reach past 32 bits wrap by design and are only drawn from.
void CheckDraws() {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  for (const int32_t n : {0, 1, 2, 40, 1000, 255000, kMax, -1, -2, -10, -40, -(1 << 30), kMin + 1, kMin}) {
    const int32_t r = vel::TableRandom(n);
    const int64_t span = n < 0 ? -int64_t(n) : int64_t(n);
    const int64_t low = n < 0 ? -span - span / 2 : -span;
    const int64_t high = n < 0 ? span - span / 2 : span;
    if (low + 1 < kMin) continue;
    if (n == 0 ? r != 0 : (r <= low || r >= high)) std::abort();
  }
}

// One layer waiting at random twice, then shaking into place and jumping back.
vel::test::Bytes Animation(uint8_t longWait, uint8_t shortWait) {
  const auto key = [](int32_t time, uint8_t action, uint8_t a1, uint8_t positionMode) {
    vel::ABMPKeyRecord k;
    k.time = time;
    k.drawType = 1;
    k.action = action;
    k.args = {a1, 0, 0, 0};
    k.rect = {int16_t(time / 50), 2, int16_t(time / 50 + 8), 12};
    k.positionMode = positionMode;
    return k;
  };
  vel::test::TABMPSpec spec;
  spec.width = 48;
  spec.height = 32;
  spec.motions.push_back(
      {"wait", {{"body", 12, 0, {key(0, 3, longWait, 6), key(100, 9, shortWait, 6), key(300, 0, 0, 6),
                                 key(500, 1, 0, 0)}}}});
  return vel::test::WriteABMP(spec, 11);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    vel::CreateABMPManagers();
    vel::SetExistsHook([](const std::string& name) { return name == kTableName; });
    return true;
  }();
  (void)ready;
  vel::SetOpenHook([&](const std::string& name) -> std::unique_ptr<vel::TMemoryStream> {
    if (name != kTableName) return nullptr;
    return std::make_unique<vel::TMemoryStream>(data, size);
  });
  vel::FillRandomTable(1);
  if (auto stream = vel::OpenDataStreamLogged(kTableName)) vel::LoadRandomTable(stream.get());
  vel::SetOpenHook(nullptr);
  CheckDraws();

  const uint8_t longWait = size > kTableBytes ? data[kTableBytes] : 1;
  const uint8_t shortWait = size > kTableBytes + 1 ? data[kTableBytes + 1] : 50;
  const vel::test::Bytes file = Animation(longWait, shortWait);
  vel::TAnimationBmp anim(nullptr, 0);
  vel::TMemoryStream stream(file.data(), file.size());
  if (!anim.LoadFromStream(&stream, "random.b")) std::abort();
  vel::TARGB8888 target;
  target.SetSize(48, 32);
  vel::TARGB8888CellDraw list;
  list.ResizeToImage(&target);
  for (int frame = 0; frame < 24; ++frame) {
    anim.Advance(frame % 3 == 0 ? 250 : 40);
    anim.DrawTo(list, 0, 0, 0, 255);
    list.Render(0xFF000000, false, 65535);
  }

  vel::TImageLib image;
  image.LoadFile("rect,0,0,16,16,$ff00ff00");
  image.Show();
  image.SetMoveType(6);
  image.MoveTo(300, -200, 0, 400);
  for (int frame = 0; frame < 8; ++frame) image.Update(1, 60);
  if (image.X() != 300 || image.Y() != -200) std::abort();
  CheckDraws();
  vel::ErrorRaised = false;
  vel::ResetErrorLog();
  return 0;
}
