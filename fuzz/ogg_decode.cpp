// Decodes arbitrary bytes, their Ogg pages sealed, whole as an Ogg Vorbis file
// into an effect's static wave (the decoder animations' key sounds use too),
// read from the start of a stream left at its end: the open, the rewind and
// the reads of playback. Nothing may crash or hang, and the wave holds the PCM
// padded to a whole number of kilobytes, never shorter than 32768 bytes nor
// longer than 256 MB. What a page declares costs nothing: run with
// -malloc_limit_mb, a small input that allocates much is a finding.
#include "devices/effect_sound.h"
#include "devices/ksax7.h"
#include "devices/vorbis_file_dll.h"
#include "ogg_pages.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool loaded = vel::LoadVorbisFileDLL("DLL\\wuvorbis.dll");
  static vel::TKSAX7 device(vel::TSoundBackend::Headless);
  static const bool initialized = device.Initialize();
  if (!loaded || !initialized) std::abort();

  const std::vector<uint8_t> sealed = vel::fuzz::WithSealedOggPages(data, size);
  vel::TMemoryStream file(sealed.data(), sealed.size());
  file.SetPosition(file.Size());
  bool overBudget = false;
  const auto wave = vel::LoadOggToWaveData(device, &file, overBudget);
  if (!wave) return 0;
  const int64_t bytes = wave->TotalBytes();
  if (bytes < 32768 || bytes % 1024 != 0 || bytes > (int64_t(256) << 20)) std::abort();
  return 0;
}
