// Loads arbitrary bytes as a ".hash" index and looks names up in it.

#include "base/hash_table.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint32_t buckets : {512u, 256u}) {
    vel::THashTable table(buckets);
    vel::TMemoryStream stream(data, size);
    try {
      if (!table.LoadFromStream(&stream)) continue;
    } catch (const vel::EHashTableError&) {
      continue;
    }
    uint8_t value[8];
    for (const char* name : {"a", "system\\etc\\config.txt", "startup.s", ""}) {
      table.Get(name, value, 2);
      table.Get(name, value, sizeof value);
    }
    vel::TMemoryStream saved;
    table.SaveToStream(&saved);
  }
  return 0;
}
