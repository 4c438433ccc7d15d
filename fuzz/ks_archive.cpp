// Extracts from arbitrary archive bytes by the first entry's ID and by a fixed
// one: either the archive error, or a stream at 0 no larger than the entry's
// expanded size.
#include "devices/ks_archive.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Extract(const uint8_t* data, size_t size, const std::string& id) {
  vel::TMemoryStream stream(data, size);
  try {
    auto out = vel::KsaExtractFromStream(stream, id);
    if (out->Position() != 0 || out->Size() > 0xFFFFFFFFll) std::abort();
  } catch (const vel::EKSAError&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Large declared expanded sizes only cost time: the output is allocated up
  // front. Only the entries the header declares have one; the bytes after
  // them are entry data.
  uint32_t count = 0;
  if (size >= 12) std::memcpy(&count, data + 8, 4);
  for (size_t entry = 0; entry < count; ++entry) {
    const size_t at = vel::kKsaHeaderSize + entry * vel::kKsaEntrySize + 8;
    if (at + 4 > size) break;
    uint32_t expanded = 0;
    std::memcpy(&expanded, data + at, 4);
    if (expanded > (1u << 20)) return 0;
  }
  Extract(data, size, "a");
  if (size >= vel::kKsaHeaderSize + vel::kKsaEntrySize) {
    const char* id = reinterpret_cast<const char*>(data + vel::kKsaHeaderSize + 12);
    Extract(data, size, std::string(id, strnlen(id, 256)));
  }
  return 0;
}
