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
// added, under their normalised, lower-cased names. Both files are written under
// temporary names and take their own names only when Finish succeeds, so a
// pack pair already there stays whole until then.
class TPackWriter {
public:
  // Creates the pack's temporary file beside `packFile`; throws EStreamError
  // when it cannot.
  TPackWriter(const std::filesystem::path& packFile, TPackWriteOptions options);
  // Removes the temporary files of a pack that was not finished.
  ~TPackWriter();
  TPackWriter(const TPackWriter&) = delete;
  TPackWriter& operator=(const TPackWriter&) = delete;

  // Stores one entry. False when the name is empty, already present, or the pack
  // already holds the most entries an index can number.
  bool Add(std::string_view name, std::vector<uint8_t> bytes);
  // Writes the directory and the trailer, then the ".hash" index (same name,
  // extension ".hash"), and puts both in place of an older pair. Throws
  // EStreamError when a write fails.
  void Finish();

  size_t Count() const { return paths_.size(); }

private:
  std::filesystem::path packFile_;
  std::filesystem::path hashFile_;
  std::filesystem::path packTemp_;
  std::filesystem::path hashTemp_;
  TPackWriteOptions options_;
  std::unique_ptr<TFileStream> file_;
  std::vector<std::string> paths_;
  std::vector<TPackFileEntry> records_;
  THashTable index_;
};

// The name under which a pack stores and finds `name`: normalised, lower-cased.
std::string PackEntryName(std::string_view name);

} // namespace vel
