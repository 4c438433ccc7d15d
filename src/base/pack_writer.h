#pragma once
#include "base/file_pack.h"
#include "base/hash_table.h"
#include "base/stream.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

struct TPackWriteOptions {
  bool Compress = true; // store an entry compressed when that makes it smaller
  bool Scramble = true; // scramble the stored bytes of every entry
};

// Writes a ".pack" file and its ".hash" index. Entries are stored in the order
// added, under their normalised, lower-cased names.
class TPackWriter {
public:
  // Creates (or empties) `packFile`; throws EStreamError when it cannot.
  TPackWriter(const std::filesystem::path& packFile, TPackWriteOptions options);

  // Stores one entry. False when the name is empty, already present, or the pack
  // already holds the most entries an index can number.
  bool Add(std::string_view name, std::vector<uint8_t> bytes);
  // Writes the directory and the trailer, then the ".hash" index beside the pack
  // (same name, extension ".hash"). Throws EStreamError when a write fails.
  void Finish();

  size_t Count() const { return paths_.size(); }

private:
  std::filesystem::path packFile_;
  TPackWriteOptions options_;
  std::unique_ptr<TFileStream> file_;
  std::vector<std::string> paths_;
  std::vector<TPackFileEntry> records_;
  THashTable index_;
};

// The name under which a pack stores and finds `name`: normalised, lower-cased.
std::string PackEntryName(std::string_view name);

} // namespace vel
