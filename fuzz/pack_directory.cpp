// Opens arbitrary bytes as a ".pack" file and reads every entry, with and
// without checksum verification.

#include "base/file_pack.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The pack is an anonymous in-memory file reached through its descriptor's
// path, so nothing is left on disk however the run ends.
std::filesystem::path PackFile() {
  const int fd = memfd_create("vel-fuzz-pack", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = PackFile();
  {
    vel::TFileStream out(file, vel::TFileMode::Create);
    out.WriteBuffer(data, size);
  }
  vel::TFilePack pack(file, true);
  int failures = 0;
  pack.OnChecksumError = [&](const std::string&) { ++failures; };
  for (bool verify : {false, true}) {
    pack.VerifyChecksum = verify;
    for (int i = 0; i < pack.Count() && i < 64; ++i) {
      try {
        pack.ReadEntry(i);
      } catch (const vel::EPackEntryOverBudget&) {
        // An entry declaring more than the data budget holds is refused before it is read.
      }
      pack.Contains(pack.EntryPath(i));
    }
  }
  return 0;
}
