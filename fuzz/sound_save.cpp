// Loads arbitrary bytes as the sound manager's part of a saved game; a load
// that succeeds must save records that load again. Nothing may crash, hang
// or write outside the records.
#include "base/stream.h"
#include "devices/ksax7.h"
#include "devices/sound_manager.h"
#include "devices/vorbis_file_dll.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool loaded = vel::LoadVorbisFileDLL("DLL\\wuvorbis.dll");
  static vel::TKSAX7 device(vel::TSoundBackend::Headless);
  static const bool initialized = [] {
    device.ChannelCount = 16;
    return device.Initialize();
  }();
  static vel::TSound sound(device, 16384);
  if (!loaded || !initialized) std::abort();

  vel::TMemoryStream input(data, size);
  if (!sound.LoadFromStream(input)) return 0;
  vel::TMemoryStream saved;
  if (!sound.SaveToStream(&saved)) std::abort();
  saved.SetPosition(0);
  if (!sound.LoadFromStream(saved)) std::abort();
  return 0;
}
