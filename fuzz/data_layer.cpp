// Opens a pack and its ".hash" index through the data layer and reads every
// name either of them holds, so that the index's entry numbers (written by our
// own index writer from the input, pointing anywhere) meet the pack's directory
// (the input's bytes as they are). The input:
//   u8 flags: bit 0 no index, bit 1 an index of a foreign bucket count,
//             bit 2 checksums verified, bit 3 the same pack also as "data3"
//             without an index (the higher number answers first),
//   u8 n, n x (u8 name length, name, u8 value size (0..3), value bytes),
//   then the pack file.
#include "base/data_access.h"
#include "base/error_log.h"
#include "base/file_pack.h"
#include "base/hash_file_pack.h"
#include "game_folder.h"
#include "platform/optical_media.h"
#include "platform/paths.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t U8() { return at < size ? data[at++] : 0; }
  std::string Text(size_t length) {
    std::string text;
    while (length-- > 0 && at < size) text.push_back(static_cast<char>(data[at++]));
    return text;
  }
};

void WriteFile(const std::filesystem::path& path, const void* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

// Names that climb out of the game folder would read the fuzzer's own files.
void Read(std::string_view name) {
  if (name.find("..") != std::string_view::npos) return;
  vel::ResolveDataPath(name);
  try {
    if (auto stream = vel::OpenDataStream(name); stream && stream->Position() != 0) std::abort();
  } catch (const vel::EPackError&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No optical media: only the game folder's packs are opened.
  static const bool noDiscs = (vel::SetMountsFile("/dev/null"), true);
  (void)noDiscs;
  const vel::fuzz::TInGameFolder inGameFolder;
  TReader in{data, size};
  const uint8_t flags = in.U8();

  vel::THashTable index(flags & 2 ? vel::kPackHashBuckets / 2 : vel::kPackHashBuckets);
  std::vector<std::string> names;
  for (uint8_t n = in.U8(); n > 0; --n) {
    names.push_back(in.Text(in.U8()));
    const std::string value = in.Text(in.U8() & 3);
    index.Add(names.back(), value.data(), value.size());
  }

  namespace fs = std::filesystem;
  const fs::path folder = vel::fuzz::TGameFolder::Instance().Path() / "GameData";
  fs::create_directories(folder);
  std::error_code ec;
  for (const char* stale : {"data0.hash", "data3.pack"}) fs::remove(folder / stale, ec);
  WriteFile(folder / "data0.pack", data + in.at, size - in.at);
  if (flags & 8) WriteFile(folder / "data3.pack", data + in.at, size - in.at);
  if (!(flags & 1)) {
    vel::TMemoryStream saved;
    index.SaveToStream(&saved);
    WriteFile(folder / "data0.hash", saved.Memory(), static_cast<size_t>(saved.Size()));
  }
  vel::ForgetFolderListing();

  if (vel::OpenPacks("GameData\\", "")) {
    vel::SetVerifyChecksum(flags & 4);
    for (const std::string& name : names) Read(name);
    const vel::TFilePack pack(folder / "data0.pack", false);
    for (int i = 0; i < pack.Count() && i < 64; ++i) Read(pack.EntryPath(i));
    Read("system\\etc\\RandomTable.dat");
    vel::OpenDataStreamLogged("startup.s");
  }
  vel::ClosePacks();
  vel::ErrorRaised = false;
  vel::ResetErrorLog();
  return 0;
}
