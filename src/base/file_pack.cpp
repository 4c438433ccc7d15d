/*
 * Reads a pack file whose trailer at the end points to a directory of entries, each a path with
 * offset, sizes and flags. The constructor reads that directory at once, and a pack whose trailer
 * is short or wrong ends up with no entries. Entries are then read by name: the file is opened on
 * demand through File and, unless the pack keeps it open, closed after each read. Each entry's
 * bytes are checked, unscrambled and expanded into a memory stream that keeps its data budget
 * held.
 */
#include "base/file_pack.h"

#include "base/bpe_stream.h"
#include "base/checked_stream.h"
#include "base/format_keys.h"
#include "base/scramble.h"
#include "base/sjis_text.h"
#include "base/stream_string.h"
#include "base/whole_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

namespace vel {

TFilePack::TFilePack(const std::filesystem::path& fileName, bool keepOpen, std::optional<std::filesystem::path> root)
    : keepOpen_(keepOpen), fileName_(fileName), root_(std::move(root)) {
  ReadDirectory();
}

std::unique_ptr<TFileStream> TFilePack::OpenFile() const {
  if (!root_) return OpenFileForRead(fileName_);
  // With a root, the pack's name is opened beneath that folder instead of as given.
  TFileHandle file = OpenBeneath(fileName_, O_RDONLY, *root_);
  if (!file) return nullptr;
  return std::make_unique<TFileStream>(std::move(file));
}

void TFilePack::ReadDirectory() {
  auto file = OpenFile();
  if (!file) return;
  fileSize_ = file->Size();
  // Kept open, this stream becomes the pack's file; otherwise it closes when ReadDirectory
  // returns.
  if (keepOpen_) file_ = std::move(file);
  TFileStream& in = keepOpen_ ? *file_ : *file;
  if (fileSize_ < static_cast<int64_t>(kPackTrailerSize)) return;

  const int64_t trailerStart = fileSize_ - static_cast<int64_t>(kPackTrailerSize);
  uint8_t trailerBytes[kPackTrailerSize];
  in.SetPosition(trailerStart);
  if (in.Read(trailerBytes, kPackTrailerSize) != kPackTrailerSize) return;
  std::string signature(reinterpret_cast<const char*>(trailerBytes), kPackSignatureSize);
  // The signature field is cut at its first zero byte and compared without regard to case.
  signature.resize(std::strlen(signature.c_str()));
  if (SJISLowerCase(signature) != kPackSignature) return;
  TMemoryStream trailer(trailerBytes, kPackTrailerSize);
  trailer.SetPosition(kPackSignatureSize);
  // After the signature come a 32-bit entry count and a 64-bit directory offset.
  const uint32_t count = trailer.ReadU32();
  const auto directoryOffset = static_cast<int64_t>(trailer.ReadU64());
  // The directory must start inside the file, before the trailer, and fit the pack-index limit
  // before its bytes are allocated.
  if (directoryOffset < 0 || directoryOffset > trailerStart) return;
  if (trailerStart - directoryOffset > WholeFileLimit(TWholeFileKind::PackIndex)) return;

  // The directory runs from its offset up to the trailer; a directory cut short
  // keeps the entries read whole.
  std::vector<uint8_t> bytes(static_cast<size_t>(trailerStart - directoryOffset));
  in.SetPosition(directoryOffset);
  bytes.resize(in.Read(bytes.data(), bytes.size()));
  TMemoryStream directory(std::move(bytes));
  // The count comes from the file, so a record that cannot be read whole ends the loop; each
  // record is a path string followed by an 8-byte offset and five 32-bit fields.
  for (uint32_t i = 0; i < count; ++i) {
    std::string path;
    uint8_t record[28];
    if (!ReadStreamString(&directory, path) || directory.Read(record, sizeof record) != sizeof record) break;
    TMemoryStream fields(record, sizeof record);
    TPackFileEntry entry;
    entry.Offset = static_cast<int64_t>(fields.ReadU64());
    entry.Size = fields.ReadU32();
    entry.Original = fields.ReadU32();
    entry.Compressed = fields.ReadU32();
    entry.Scrambled = fields.ReadU32();
    entry.Checksum = fields.ReadU32();
    entries_.push_back(entry);
    // Paths are kept in the form ScrambleText gives with the directory key; IndexOf compares them
    // with the lower-cased name.
    paths_.push_back(ScrambleText(path, true, kPackDirectoryKey));
  }
}

TFileStream& TFilePack::File() {
  // Reopened on demand when the pack does not keep it open or the last read closed it.
  if (!file_) file_ = OpenFile();
  if (!file_) throw EStreamError("cannot open file " + fileName_.string());
  return *file_;
}

std::unique_ptr<TMemoryStream> TFilePack::ReadEntry(int index, int64_t largest) {
  if (index < 0 || index >= Count()) return nullptr;
  const TPackFileEntry& entry = entries_[static_cast<size_t>(index)];
  // Offset and size come from the directory; the size is checked against the bytes left after the
  // offset, so no sum can overflow.
  if (entry.Offset < 0 || entry.Offset > fileSize_ || entry.Size > fileSize_ - entry.Offset) return nullptr;
  if (entry.Size > largest) return nullptr;

  // The stored bytes, and the expanded ones beside them while they are made,
  // are held against the data budget before they are allocated.
  TBudgetTicket held(TBudgetKind::DataBytes);
  if (!held.Reset(entry.Size)) throw EPackEntryOverBudget(kOverBudgetText);
  std::vector<uint8_t> stored(entry.Size);
  {
    // Closes the file after the read, also when ReadBuffer throws, unless the pack keeps it open.
    struct TCloser {
      TFilePack& pack;
      ~TCloser() {
        if (!pack.keepOpen_) pack.file_.reset();
      }
    } closer{*this};
    TFileStream& file = File();
    file.SetPosition(entry.Offset);
    file.ReadBuffer(stored.data(), stored.size());
  }
  // A checksum mismatch is reported with the entry's path and gives nothing; entries at or above
  // kPackChecksumLimit are never checked.
  if (VerifyChecksum && entry.Size < kPackChecksumLimit &&
      LaneChecksum(stored.data(), stored.size()) != entry.Checksum) {
    if (OnChecksumError) OnChecksumError(paths_[static_cast<size_t>(index)]);
    return nullptr;
  }
  if (entry.Scrambled != 0) ScrambleBlockDecode(stored.data(), stored.size(), kPackEntryKey);
  auto stream = std::make_unique<TMemoryStream>(std::move(stored));
  if (entry.Compressed != 0) {
    // The declared expanded size is held beside the stored bytes: 1000 stored bytes declaring 5000
    // hold 6000.
    const int64_t expanded = BpeDeclaredSize(*stream);
    if (expanded > largest) return nullptr;
    if (!held.Reset(int64_t{entry.Size} + expanded)) throw EPackEntryOverBudget(kOverBudgetText);
    stream = BpeDecompress(std::move(stream));
    if (!stream) return nullptr;
    // Once expanded, only the expanded stream's size stays held.
    held.Reset(stream->Size());
  }
  // The stream takes the ticket, so its bytes stay counted until it is destroyed.
  stream->HoldBudget(std::move(held));
  stream->SetPosition(0);
  return stream;
}

int TFilePack::IndexOf(std::string_view path) const {
  const std::string lower = SJISLowerCase(path);
  // When a path occurs twice, the first entry wins.
  const auto it = std::find(paths_.begin(), paths_.end(), lower);
  return it == paths_.end() ? -1 : static_cast<int>(it - paths_.begin());
}

bool TFilePack::Contains(std::string_view path) const { return IndexOf(path) >= 0; }

std::unique_ptr<TMemoryStream> TFilePack::OpenByName(std::string_view path, int64_t largest) {
  return ReadEntry(IndexOf(path), largest);
}

} // namespace vel
