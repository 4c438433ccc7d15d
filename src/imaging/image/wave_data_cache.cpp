/*
 * Loads sound objects for the wave cache. The key's extension picks the parser: RIFF WAVE for
 * .wav, or the installed Ogg decoder for .ogg. Each loaded object is a memory stream of PCM whose
 * Size is what the cache counts.
 */
#include "imaging/image/caches.h"

#include "base/stream.h"

#include <exception>

namespace vel {

namespace {

TOggPcmDecoder& OggPcmDecoder() {
  static TOggPcmDecoder decoder;
  return decoder;
}

} // namespace

void SetOggPcmDecoder(TOggPcmDecoder decoder) { OggPcmDecoder() = std::move(decoder); }

TMemoryStream* TWaveDataManager::Acquire(TStream& stream, int64_t size, std::string_view name) {
  return static_cast<TMemoryStream*>(AcquireObject(stream, size, name));
}

std::shared_ptr<void> TWaveDataManager::LoadObject(TStream& data, const std::string& key) {
  // The extension includes the dot and is compared with case; any other extension, or .ogg with no
  // decoder set, gives a null object.
  const auto dot = key.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : key.substr(dot);
  std::unique_ptr<TMemoryStream> pcm;
  if (ext == ".wav") {
    pcm = ParseRiffWave(&data);
  } else if (ext == ".ogg" && OggPcmDecoder()) {
    try {
      pcm = OggPcmDecoder()(data);
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  return std::shared_ptr<TMemoryStream>(std::move(pcm));
}

int64_t TWaveDataManager::ObjectSize(const void* object) const {
  return static_cast<const TMemoryStream*>(object)->Size();
}

} // namespace vel
