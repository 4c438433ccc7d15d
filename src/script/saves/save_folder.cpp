#include "script/saves/save_folder.h"

#include "platform/confined_open.h"
#include "platform/paths.h"

#include <cerrno>
#include <string>

namespace vel {

std::string SaveFilePath(std::string_view name) {
  std::string path(kSaveFolder);
  path.append(name);
  return path;
}

bool SaveDirectoryReady(std::string_view path) {
  if (MakeFoldersBeneath(path)) return true;
  // A folder that is a link leading out of the game folder is there, but
  // nothing is ever written through it: the game runs without its saves.
  if (errno != EXDEV) return false;
  ReportLinkOut(path);
  return true;
}

bool ReplaceFileContents(std::string_view fileName, const TMemoryStream& content) {
  return ReplaceFileBeneath(fileName, std::string_view(reinterpret_cast<const char*>(content.Memory()),
                                                       static_cast<size_t>(content.Size())));
}

bool SaveNameAllowed(std::string_view name) { return !name.empty() && StaysInsideFolder(name); }

bool SaveFileExists(std::string_view name) {
  return SaveNameAllowed(name) && EntryKindBeneath(SaveFilePath(name)) == TEntryKind::File;
}

bool DeleteSaveFile(std::string_view name) { return SaveNameAllowed(name) && RemoveFileBeneath(SaveFilePath(name)); }

bool TSelectSaveCache::SelectSaveExists(bool force) {
  ++calls_;
  if (force || calls_ >= kCallsPerTest) {
    calls_ = 0;
    exists_ = SaveFileExists(kSelectSaveFileName);
  }
  return exists_;
}

} // namespace vel
