#pragma once
#include "base/file_pack.h"
#include "base/hash_table.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vel {

// A failed read of game data: of a pack entry, "パッケージからの読み込みに失敗しました:"
// + path, followed by ": over the memory budget" when the data budget refused
// it; of a loose file the data budget refused, path + ": over the memory budget".
class EPackError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Bucket count of every pack's ".hash" index; its values are u16 entry numbers.
constexpr uint32_t kPackHashBuckets = 512;

// A ".pack" joined with the ".hash" index of the same name. Either file may be
// missing: without the pack nothing is found; without a usable index the pack's
// directory is searched instead.
class THashFilePack {
public:
  // `fileName` is a Windows-style path, relative to the real folder `base`,
  // whose extension (if any) is replaced by ".hash" and ".pack"; both are found
  // without regard to case, and opened only beneath `base` (confined_open.h):
  // not through a link that leaves it. An absolute `fileName` is taken
  // beneath its own folder. Throws EHashTableError for an index with a foreign
  // header or bucket count.
  THashFilePack(std::string_view fileName, bool keepOpen, const std::filesystem::path& base = {});

  bool Contains(std::string_view path);
  // The entry's bytes, or nothing (absent, unreadable, a failed checksum or
  // larger than `largest`). Throws EPackError when the pack file cannot be
  // read or the data budget cannot hold the entry.
  std::unique_ptr<TMemoryStream> Open(std::string_view path, int64_t largest = INT64_MAX);

  TFilePack* Pack() { return pack_.get(); }
  THashTable* Table() { return table_.get(); }

private:
  std::unique_ptr<THashTable> table_;
  std::unique_ptr<TFilePack> pack_;
};

// `fileName` with the extension of its last component replaced by `extension`.
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);

} // namespace vel
