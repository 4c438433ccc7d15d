// Parses arbitrary bytes as a RIFF WAVE file. Refusals are expected; accepted
// sound data comes from the file, so it can never be larger.
#include "base/stream.h"
#include "imaging/image/caches.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vel::TMemoryStream stream(data, size);
  auto pcm = vel::ParseRiffWave(&stream);
  if (pcm && pcm->Size() > int64_t(size)) std::abort();
  return 0;
}
