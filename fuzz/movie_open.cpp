// Opens arbitrary bytes as a movie through our own stream, the way the movie
// player reads its files, then plays a few pictures into a small back buffer,
// seeks and plays on. FFmpeg's own fuzzing covers its decoders; this covers
// the glue: the I/O callbacks, the accepted containers, the picture queue,
// scaling into the rectangle and the clipping.
#include "base/stream.h"
#include "devices/direct_show_player.h"
#include "platform/back_buffer.h"
#include "platform/surface.h"

#include <cstdint>
#include <memory>

namespace {

class TSmallTarget final : public vel::TPresentTarget {
public:
  TSmallTarget() { buffer_.Reset(64, 48); }
  vel::TLockableSurface* BackBuffer() override { return &buffer_; }
  bool Flip(bool) override { return true; }

private:
  vel::TBackBuffer buffer_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TSmallTarget target;
  vel::TDirectShowPlayer player(&target, nullptr);
  if (!player.OpenStream(std::make_unique<vel::TMemoryStream>(data, size))) return 0;
  player.SetPosition(-7, 5);
  player.SetSize(50, 70);
  player.Play();
  for (int i = 0; i < 4; ++i) player.Update(40);
  player.SeekMs(player.GetLengthMs() / 2);
  player.Pause();
  player.Update(40);
  player.Play();
  for (int i = 0; i < 4; ++i) player.Update(40);
  return 0;
}
