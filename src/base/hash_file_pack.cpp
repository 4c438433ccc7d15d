/*
 * Finds a pack and its index by a Windows-style name inside a confining folder and answers lookups
 * through them. The constructor derives both file names with ChangeFileExt, keeps the index only
 * when it holds together, and opens the pack only when it exists beneath the folder. Contains and
 * Open prefer the index and fall back to the pack's directory search.
 */
#include "base/hash_file_pack.h"

#include "base/whole_file.h"
#include "platform/confined_open.h"
#include "platform/paths.h"
#include "platform/sjis.h"

#include <filesystem>
#include <optional>

namespace vel {

namespace {

// The real path of a regular file beneath `base`, relative to it; never one
// reached through a link that leaves `base`.
std::optional<std::filesystem::path> ExistingFile(const std::string& name, const std::filesystem::path& base) {
  if (EntryKindBeneath(name, base) != TEntryKind::File) return std::nullopt;
  return ResolveBeneath(name, base);
}

} // namespace

// The dot counts only after the last separator, so "a.b\file" gives "a.b\file.hash" and
// "file.pack.old" gives "file.pack.hash".
std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
  const size_t dot = fileName.find_last_of('.');
  const size_t separator = fileName.find_last_of("\\/");
  const bool hasExt = dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator);
  std::string out(hasExt ? fileName.substr(0, dot) : fileName);
  out += extension;
  return out;
}

THashFilePack::THashFilePack(std::string_view name, bool keepOpen, const std::filesystem::path& folder) {
  // An absolute name is taken beneath its own folder.
  const bool absolute = !name.empty() && name.front() == '/';
  const std::filesystem::path base = absolute ? std::filesystem::path(name).parent_path() : folder;
  const std::string fileName = absolute ? std::filesystem::path(name).filename().string() : std::string(name);
  if (auto hashFile = OpenFileBeneathForRead(ChangeFileExt(fileName, ".hash"), base)) {
    // LoadFromStream below throws EHashTableError for a foreign header or a bucket count other
    // than kPackHashBuckets; it is not caught here, so it leaves the constructor.
    table_ = std::make_unique<THashTable>(kPackHashBuckets);
    const auto index = ReadWhole(*hashFile, TWholeFileKind::PackIndex);
    // An index that does not hold together is set aside; the directory serves.
    if (!table_->LoadFromStream(index.get())) table_.reset();
  }
  // Without the pack file pack_ stays null, and Contains and Open then find nothing even with a
  // loaded index.
  if (auto packFile = ExistingFile(ChangeFileExt(fileName, ".pack"), base))
    pack_ = std::make_unique<TFilePack>(*packFile, keepOpen, base);
}

bool THashFilePack::Contains(std::string_view path) {
  if (!pack_) return false;
  if (table_) return table_->Get(path, nullptr, 0);
  return pack_->Contains(path);
}

std::unique_ptr<TMemoryStream> THashFilePack::Open(std::string_view path, int64_t largest) {
  if (!pack_) return nullptr;
  try {
    if (!table_) return pack_->OpenByName(path, largest);
    // The index value is a little-endian u16 entry number: bytes {0x2C, 0x01} open entry 300.
    uint8_t number[2];
    if (!table_->Get(path, number, sizeof number)) return nullptr;
    return pack_->ReadEntry(number[0] | (number[1] << 8), largest);
  } catch (const EPackEntryOverBudget&) {
    throw EPackError(Sjis("パッケージからの読み込みに失敗しました:") + std::string(path) + ": " +
                     kOverBudgetText);
  } catch (const std::exception&) {
    throw EPackError(Sjis("パッケージからの読み込みに失敗しました:") + std::string(path));
  }
}

} // namespace vel
