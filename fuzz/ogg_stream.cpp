// Opens arbitrary bytes, their Ogg pages sealed, as an Ogg stream (which
// rewinds it), plays it looped through a few pulls of the mixer's period sizes
// with a seek and a level read in between, then stops it and plays it again
// from the start, as music and voices do; nothing may crash, hang or write
// outside the blocks.
#include "devices/ogg_data.h"
#include "devices/vorbis_file_dll.h"
#include "ogg_pages.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool loaded = vel::LoadVorbisFileDLL("DLL\\wuvorbis.dll");
  if (!loaded) std::abort();
  vel::TOggData ogg(8192);
  const std::vector<uint8_t> sealed = vel::fuzz::WithSealedOggPages(data, size);
  if (!ogg.Open(std::make_unique<vel::TMemoryStream>(sealed.data(), sealed.size()))) return 0;
  ogg.Play(true);
  ogg.SetEQCurve3(1.5f, 0.5f, 1.0f, 0.2f, 0.01f);
  ogg.SetAGCLevel(0.5);
  for (const uint32_t bytes : {4096u, 1024u, 8192u, 4u, 4096u, 2048u}) {
    ogg.Pull(bytes);
    ogg.GetLevel(2);
    if (bytes == 4u) ogg.SeekTime(0.5);
  }
  std::vector<uint8_t> block(1001);
  ogg.Fill(block.data(), static_cast<uint32_t>(block.size()));
  ogg.GetElapsed();
  ogg.Stop();
  ogg.Play(false);
  ogg.Pull(4096);
  ogg.Stop();
  return 0;
}
