// Loads arbitrary bytes as a ".b" animation (each of the three versions is
// tried in turn), then plays and draws a few slices: clocks, jumps, waits,
// key sounds, groups and every draw type must stay in bounds.
#include "base/stream.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/animation/animation_sound.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/caches.h"
#include "imaging/draw/draw_list.h"
#include "platform/dialogs.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Touches every sound handed over, so a bad one shows up under the sanitizers.
class TCheckingSound : public vel::TAnimationSound {
public:
  void LoadEffect(int32_t, std::string_view, const vel::TMemoryStream& pcm) override {
    uint32_t sum = 0;
    for (uint8_t b : pcm.Bytes()) sum += b;
    sink_ += sum;
  }
  void SetEffectVolume(int32_t, int32_t volume) override {
    if (volume < 0 || volume > 255) std::abort();
  }
  void PlayEffect(int32_t, bool) override {}
  void StopEffect(int32_t) override {}
  float VoiceLevel(int32_t) override { return (++calls_ & 1) ? 0.9f : 0.0f; }

private:
  uint32_t sink_ = 0;
  uint32_t calls_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (vel::CreateABMPManagers(), true);
  (void)ready;
  vel::TScriptedDialogs dialogs; // answers the rejected-JPEG message
  TCheckingSound sound;
  vel::TAnimationBmp anim(&sound, 1);
  vel::TMemoryStream stream(data, size);
  if (!anim.LoadFromStream(&stream, "fuzz.b")) return 0;

  vel::TARGB8888 target;
  target.SetSize(64, 60);
  vel::TARGB8888CellDraw list;
  list.ResizeToImage(&target);
  for (int32_t ms : {0, 16, 120, 2000, 50}) {
    anim.Advance(ms);
    anim.DrawTo(list, 3, -2, 0, 200);
    list.Render(0xFF000000, false, 65535);
  }
  anim.SetMotion(1);
  anim.SetLayerWait(-1, -5);
  anim.Advance(75);
  anim.Draw(&list, 0, 0, 0, 255, 1000, false);
  list.Render(0xFF000000, false, 65535);
  if (anim.Hits().Count() > 31) std::abort();
  return 0;
}
