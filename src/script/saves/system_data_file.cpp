/*
 * Writes and reads the system data file: a header with the magic and a check block tied to the key
 * parameter, then three size-prefixed blocks (the system space, compressed then scrambled, and the
 * two label logs), all wrapped in a checksummed stream. The stream functions handle the format;
 * the file functions add the save folder path, a size limit shared with the whole-file reader, and
 * the replace-through-temporary write. Reading parses into locals first, so the caller's logs
 * change only after the whole file and the space loader have both succeeded.
 */
#include "script/saves/system_data_file.h"

#include "base/bpe_stream.h"
#include "base/checked_stream.h"
#include "base/scramble.h"
#include "base/whole_file.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace vel {

namespace {

constexpr std::string_view kMagic = "VELSYSDATA12";
constexpr size_t kMagicSize = 16;
constexpr size_t kCheckOffset = 16;
constexpr size_t kHeaderSize = 304;

// Reads the three blocks of a payload into the results; false at the first flaw.
bool ReadPayload(TMemoryStream& payload, int32_t codeKey, std::unique_ptr<TMemoryStream>& space, TLabelLog& fileLog,
                 TLabelLog& lineLog) {
  uint8_t header[kHeaderSize];
  if (payload.Read(header, sizeof header) != sizeof header) return false;
  // The magic ends at the first zero. A field with no zero is taken whole, 16 bytes, and so never
  // equals the 12-character magic.
  const auto magicEnd = std::find(header, header + kMagicSize, 0);
  if (std::string_view(reinterpret_cast<const char*>(header), magicEnd - header) != kMagic) return false;
  if (!CheckBlockMatches(header + kCheckOffset, codeKey)) return false;

  space = ReadBlock(payload);
  if (!space) return false;
  // The writer's steps are undone in reverse order: the block is unscrambled in place, then the
  // call with true turns the compressed block back into the space.
  ScrambleBlockDecode(space->Memory(), static_cast<size_t>(space->Size()), codeKey);
  space = BpeCompressStream(std::move(space), true);
  if (!space) return false;

  auto fileBlock = ReadBlock(payload);
  auto lineBlock = ReadBlock(payload);
  if (!fileBlock || !lineBlock) return false;
  // A log whose contents break its hash table throws EHashTableError; here that counts as a failed
  // load and is not passed up.
  try {
    return fileLog.LoadFromStream(fileBlock.get()) && lineLog.LoadFromStream(lineBlock.get());
  } catch (const EHashTableError&) {
    return false;
  }
}

} // namespace

void WriteBlock(TStream& stream, const TMemoryStream& block) {
  stream.WriteI32(static_cast<int32_t>(block.Size()));
  stream.WriteBuffer(block.Memory(), static_cast<size_t>(block.Size()));
}

std::unique_ptr<TMemoryStream> ReadBlock(TStream& stream) {
  int32_t size = 0;
  // The size is checked against what is left before anything is allocated: a size of 1000 with 10
  // bytes remaining gives nothing instead of a 1000-byte buffer.
  if (!stream.TryReadI32(size) || size < 0 || size > stream.Remaining()) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) return nullptr;
  return std::make_unique<TMemoryStream>(std::move(bytes));
}

bool WriteSystemData(TStream& dest, int32_t codeKey, const TSpaceWriter& saveSystemSpace, const TLabelLog& fileLog,
                     const TLabelLog& lineLog, bool* tooLarge) {
  uint8_t header[kHeaderSize] = {};
  std::memcpy(header, kMagic.data(), kMagic.size());
  WriteCheckBlock(header + kCheckOffset, codeKey);

  if (tooLarge) *tooLarge = false;
  // A space that expands past what a load takes back is not written: it is
  // held to that size while it is made.
  auto space = std::make_unique<TMemoryStream>();
  space->SetLimit(kBpeMaxExpandedSize);
  bool written = false;
  try {
    written = saveSystemSpace && saveSystemSpace(*space);
  } catch (const EStreamError&) {
  }
  // This is tested before `written`, so a space cut off at the limit is reported as too large
  // whatever the writer returned or threw.
  if (space->Overflowed()) {
    if (tooLarge) *tooLarge = true;
    return false;
  }
  if (!written) return false;
  space = BpeCompressStream(std::move(space), false);
  if (!space) return false;
  ScrambleBlockEncode(space->Memory(), static_cast<size_t>(space->Size()), codeKey);
  TMemoryStream fileBlock, lineBlock;
  if (!fileLog.SaveToStream(&fileBlock) || !lineLog.SaveToStream(&lineBlock)) return false;

  TMemoryStream payload;
  payload.WriteBuffer(header, sizeof header);
  WriteBlock(payload, *space);
  WriteBlock(payload, fileBlock);
  WriteBlock(payload, lineBlock);
  return WriteCheckedStream(&payload, &dest);
}

bool ReadSystemData(TStream& source, int32_t codeKey, const TSpaceReader& loadSystemSpace, TLabelLog& fileLog,
                    TLabelLog& lineLog) {
  auto payload = ReadCheckedStream(&source);
  if (!payload || !loadSystemSpace) return false;
  std::unique_ptr<TMemoryStream> space;
  TLabelLog files, lines;
  if (!ReadPayload(*payload, codeKey, space, files, lines)) return false;
  if (!loadSystemSpace(*space)) return false;
  fileLog = std::move(files);
  lineLog = std::move(lines);
  return true;
}

bool SaveSystemDataFile(std::string_view fileName, int32_t codeKey, const TSpaceWriter& saveSystemSpace,
                        const TLabelLog& fileLog, const TLabelLog& lineLog) {
  TMemoryStream file;
  bool tooLarge = false;
  // The file is built in memory first, so its size can be held to the load side's limit before the
  // disk is touched.
  const bool written = WriteSystemData(file, codeKey, saveSystemSpace, fileLog, lineLog, &tooLarge);
  // A file too large to be read back is not written: the old one stays.
  if (tooLarge || (written && file.Size() > WholeFileLimit(TWholeFileKind::SystemData))) {
    // One message per process: the first oversized save sets the flag, and every later one fails
    // without a word.
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
      std::fprintf(stderr,
                   "vel: the system data has grown larger than a start can read back (64 MiB); SaveData/%s keeps "
                   "its earlier contents\n",
                   std::string(fileName).c_str());
    return false;
  }
  if (!written) return false;
  // A file that holds these bytes already is left alone: every load and save
  // writes the system data, and reading it costs far less than replacing it
  // and pushing it to the disk.
  const std::string path = SaveFilePath(fileName);
  // A missing old file gives nothing and the new one is written; a byte-for-byte equal one is kept
  // as it is.
  const auto old = ReadWholeFileBeneath(path, TWholeFileKind::SystemData);
  if (old && old->Size() == file.Size() &&
      std::memcmp(old->Memory(), file.Memory(), static_cast<size_t>(file.Size())) == 0) {
    return true;
  }
  return ReplaceFileContents(path, file);
}

bool LoadSystemDataFile(std::string_view fileName, int32_t codeKey, const TSpaceReader& loadSystemSpace,
                        TLabelLog& fileLog, TLabelLog& lineLog) {
  // This uses the same limit as the save side, so a file that SaveSystemDataFile accepted is
  // within what is read here.
  auto file = ReadWholeFileBeneath(SaveFilePath(fileName), TWholeFileKind::SystemData);
  return file && ReadSystemData(*file, codeKey, loadSystemSpace, fileLog, lineLog);
}

} // namespace vel
