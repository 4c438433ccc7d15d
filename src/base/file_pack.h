#pragma once
#include "base/stream.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// A pack entry whose bytes the data budget cannot hold.
class EPackEntryOverBudget : public EStreamError {
public:
  using EStreamError::EStreamError;
};

// The directory record of one pack entry.
struct TPackFileEntry {
  int64_t Offset = 0;      // of the stored bytes from the start of the file
  uint32_t Size = 0;       // stored size
  uint32_t Original = 0;   // expanded size, written by our pack writer; never read
  uint32_t Compressed = 0; // nonzero: the stored bytes are a compressed stream
  uint32_t Scrambled = 0;  // nonzero: the stored bytes are scrambled (pack entry key)
  uint32_t Checksum = 0;   // LaneChecksum of the stored bytes
};

// Layout constants of the ".pack" file: a directory of (scrambled path, record)
// pairs anywhere in the file and a trailer in its last 28 bytes.
constexpr size_t kPackTrailerSize = 28;
constexpr size_t kPackSignatureSize = 16;
constexpr char kPackSignature[] = "filepackver1.0";
// Entries this large or larger are never checksum-tested.
constexpr uint32_t kPackChecksumLimit = 0x1000000;

// One ".pack" file opened for reading. A file that is not a pack (too short,
// foreign trailer, directory outside the file) is an empty pack.
class TFilePack {
public:
  // Reads the directory; with keepOpen the file stays open until destruction,
  // else it is opened and closed around every read. With a `root`, `fileName`
  // is a real path beneath it and is only ever opened beneath it.
  TFilePack(const std::filesystem::path& fileName, bool keepOpen,
            std::optional<std::filesystem::path> root = std::nullopt);

  // The entry's bytes, unscrambled and expanded, at position 0, held against
  // the data budget for as long as the stream lives. Nothing for an index out
  // of range, an entry that lies outside the file, a failed checksum
  // (OnChecksumError is called with the entry's path) or bad compressed data.
  // Throws EPackEntryOverBudget, before anything is read, when the budget
  // cannot hold the entry, and EStreamError when the file cannot be read.
  // Nothing also, before anything is read, for an entry whose stored or
  // expanded size passes `largest`.
  std::unique_ptr<TMemoryStream> ReadEntry(int index, int64_t largest = INT64_MAX);
  // Linear search of the entry paths for the lower-cased `path`.
  bool Contains(std::string_view path) const;
  std::unique_ptr<TMemoryStream> OpenByName(std::string_view path, int64_t largest = INT64_MAX);

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& EntryPath(int index) const { return paths_[static_cast<size_t>(index)]; }
  const TPackFileEntry& Entry(int index) const { return entries_[static_cast<size_t>(index)]; }

  std::function<void(const std::string& path)> OnChecksumError;
  bool VerifyChecksum = false;

private:
  void ReadDirectory();
  int IndexOf(std::string_view path) const;
  TFileStream& File();
  std::unique_ptr<TFileStream> OpenFile() const;

  std::unique_ptr<TFileStream> file_;
  std::vector<TPackFileEntry> entries_;
  std::vector<std::string> paths_;
  bool keepOpen_;
  std::filesystem::path fileName_;
  std::optional<std::filesystem::path> root_;
  int64_t fileSize_ = 0;
};

} // namespace vel
