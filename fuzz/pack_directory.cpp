// Opens arbitrary bytes as a ".pack" file and reads every entry, with and
// without checksum verification.

#include "base/file_pack.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path PackFile() {
  const std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  return folder / ("vel-fuzz-pack-" + std::to_string(getpid()) + ".pack");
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
      pack.ReadEntry(i);
      pack.Contains(pack.EntryPath(i));
    }
  }
  return 0;
}
