/*
 * Builds a pack file. Each added entry may be compressed and scrambled, then appended to a
 * temporary data file and numbered in a hash index, while its name and record stay in memory.
 * Finish appends a directory of scrambled names and a trailer, writes the index to its own
 * temporary file, and renames both into place. All Add calls precede Finish, which closes the data
 * file. The destructor removes whichever temporary files remain, and after a successful Finish
 * there are none to remove.
 */
#include "base/pack_writer.h"

#include "base/bpe_stream.h"
#include "base/checked_stream.h"
#include "base/data_access.h"
#include "base/format_keys.h"
#include "base/hash_file_pack.h"
#include "base/scramble.h"
#include "base/sjis_text.h"
#include "base/stream_string.h"

#include <cstring>

namespace vel {

std::string PackEntryName(std::string_view name) { return SJISLowerCase(NormalizePath(name)); }

namespace {

// The suffix goes on the whole name: "a.pack" becomes "a.pack.tmp".
std::filesystem::path TemporaryName(const std::filesystem::path& file) { return file.string() + ".tmp"; }

} // namespace

TPackWriter::TPackWriter(const std::filesystem::path& packFile, TPackWriteOptions options)
    : packFile_(packFile),
      hashFile_(ChangeFileExt(packFile.string(), ".hash")),
      packTemp_(TemporaryName(packFile_)),
      hashTemp_(TemporaryName(hashFile_)),
      options_(options),
      file_(std::make_unique<TFileStream>(packTemp_, TFileMode::Create)),
      index_(kPackHashBuckets) {}

TPackWriter::~TPackWriter() {
  file_.reset();
  std::error_code ec;
  std::filesystem::remove(packTemp_, ec);
  std::filesystem::remove(hashTemp_, ec);
}

bool TPackWriter::Add(std::string_view name, std::vector<uint8_t> bytes) {
  // Names are compared in this form, so "A.TXT" and "a.txt" are the same entry.
  const std::string path = PackEntryName(name);
  // Entry numbers are u16 index values; paths are stream strings.
  if (path.empty() || path.size() > 0xFFFF || paths_.size() >= THashTable::kMaxItems ||
      bytes.size() > UINT32_MAX || index_.Get(path, nullptr, 0))
    return false;

  TPackFileEntry record;
  record.Original = static_cast<uint32_t>(bytes.size());
  // Empty entries are never compressed.
  if (options_.Compress && !bytes.empty()) {
    auto packed = BpeCompress(std::make_unique<TMemoryStream>(bytes));
    // The compressed form is kept only when strictly smaller. A larger result or no result leaves
    // the raw bytes, with Compressed unset.
    if (packed && packed->Size() < static_cast<int64_t>(bytes.size())) {
      bytes = packed->TakeBytes();
      record.Compressed = 1;
    }
  }
  // Scrambling follows compression, so a reader unscrambles before decompressing.
  if (options_.Scramble) {
    ScrambleBlockEncode(bytes.data(), bytes.size(), kPackEntryKey);
    record.Scrambled = 1;
  }
  record.Offset = file_->Position();
  record.Size = static_cast<uint32_t>(bytes.size());
  // The checksum covers the bytes as stored, after compression and scrambling.
  record.Checksum = LaneChecksum(bytes.data(), bytes.size());
  if (!bytes.empty()) file_->WriteBuffer(bytes.data(), bytes.size());

  // An entry's number is its position in paths_ and records_, stored low byte first: entry 300 is
  // {0x2C, 0x01}.
  const auto number = static_cast<uint16_t>(paths_.size());
  const uint8_t value[2] = {static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(number >> 8)};
  index_.Add(path, value, sizeof value);
  paths_.push_back(path);
  records_.push_back(record);
  return true;
}

void TPackWriter::Finish() {
  // The directory follows the last entry's bytes, and the trailer records where it starts.
  const int64_t directoryOffset = file_->Position();
  TMemoryStream directory;
  for (size_t i = 0; i < paths_.size(); ++i) {
    // Each directory record is the scrambled name as a stream string, then the offset as u64 and
    // five u32 fields in this order, which a reader must follow.
    WriteStreamString(&directory, ScrambleText(paths_[i], false, kPackDirectoryKey));
    const TPackFileEntry& r = records_[i];
    directory.WriteU64(static_cast<uint64_t>(r.Offset));
    directory.WriteU32(r.Size);
    directory.WriteU32(r.Original);
    directory.WriteU32(r.Compressed);
    directory.WriteU32(r.Scrambled);
    directory.WriteU32(r.Checksum);
  }
  // The signature is zero-filled to its fixed size.
  uint8_t signature[kPackSignatureSize] = {};
  std::memcpy(signature, kPackSignature, sizeof kPackSignature - 1);
  directory.WriteBuffer(signature, sizeof signature);
  // The trailer's fixed size lets a reader find the count and the directory offset from the end of
  // the file.
  directory.WriteU32(static_cast<uint32_t>(paths_.size()));
  directory.WriteU64(static_cast<uint64_t>(directoryOffset));
  file_->WriteBuffer(directory.Memory(), static_cast<size_t>(directory.Size()));
  if (!file_->Flush()) throw EStreamError("cannot write " + packFile_.string());
  // The data file is closed before it is renamed.
  file_.reset();
  {
    // The scope closes the index file before its rename.
    TFileStream hash(hashTemp_, TFileMode::Create);
    index_.SaveToStream(&hash);
    if (!hash.Flush()) throw EStreamError("cannot write the index of " + packFile_.string());
  }

  // The old index goes first: a pack without an index is searched by its own
  // directory, so every step leaves a pair that reads correctly.
  std::error_code ec;
  // Removing a missing file is not an error, so a first write passes this step.
  std::filesystem::remove(hashFile_, ec);
  if (ec) throw EStreamError("cannot replace " + hashFile_.string() + ": " + ec.message());
  std::filesystem::rename(packTemp_, packFile_, ec);
  if (ec) throw EStreamError("cannot replace " + packFile_.string() + ": " + ec.message());
  std::filesystem::rename(hashTemp_, hashFile_, ec);
  if (ec) throw EStreamError("cannot replace " + hashFile_.string() + ": " + ec.message());
}

} // namespace vel
