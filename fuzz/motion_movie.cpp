// Plays arbitrary bytes as a ".m" motion movie: opens it, then shows times
// across its duration and walks its frames both ways. A file may be refused
// or show nothing; a picture shown must hold all of its pixels.
#include "base/stream.h"
#include "imaging/animation/argb_movie.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckImage(vel::TARGB8888* image) {
  if (image->Empty()) return;
  const vel::TPixelStore* store = image->Store();
  if (store->pixels.size() != size_t(store->width) * size_t(store->height)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vel::TMemoryStream stream(data, size);
  vel::TARGB8888Movie movie;
  if (!movie.LoadFromStream(&stream, int64_t(size))) return 0;
  vel::TARGB8888* image = movie.GetImage();
  CheckImage(image);
  const int32_t duration = movie.GetDuration();
  for (int32_t t : {duration, -5, duration / 2, duration / 3, 0}) {
    image->OnTime(t);
    CheckImage(image);
  }
  vel::TMotionMovie& m = movie.Movie();
  const int32_t frames = std::min(m.GetFrameCount(), 64);
  for (int32_t f = frames - 1; f >= 0; f -= 3) {
    m.SeekFrame(f);
    m.GetFrame();
  }
  CheckImage(movie.GetImage());
  return 0;
}
