#include "script/saves/save_folder.h"

#include "platform/file_replace.h"
#include "platform/paths.h"

#include <filesystem>
#include <string>

namespace vel {

namespace fs = std::filesystem;

std::string SaveFilePath(std::string_view name) {
  std::string path(kSaveFolder);
  path.append(name);
  return path;
}

bool SaveDirectoryReady(std::string_view path) {
  if (!StaysInsideFolder(path)) return false;
  std::error_code ec;
  if (const auto existing = ResolvePath(path)) return fs::is_directory(*existing, ec);
  const auto target = ResolvePathForWrite(path);
  if (!target) return false;
  fs::create_directories(*target, ec);
  ForgetFolderListing();
  return fs::is_directory(*target, ec);
}

std::unique_ptr<TMemoryStream> ReadWholeFile(std::string_view fileName) {
  if (!StaysInsideFolder(fileName)) return nullptr;
  const auto path = ResolvePath(fileName);
  if (!path) return nullptr;
  auto file = OpenFileForRead(*path);
  if (!file) return nullptr;
  auto memory = std::make_unique<TMemoryStream>();
  try {
    memory->LoadFromStream(*file);
  } catch (const EStreamError&) {
    return nullptr;
  }
  if (memory->Size() != file->Size()) return nullptr;
  return memory;
}

bool ReplaceFileContents(std::string_view fileName, const TMemoryStream& content) {
  if (!StaysInsideFolder(fileName)) return false;
  const auto target = ResolvePathForWrite(fileName);
  if (!target) return false;
  const bool replaced = ReplaceFile(*target, content.Memory(), static_cast<size_t>(content.Size()));
  ForgetFolderListing(target->parent_path());
  return replaced;
}

bool SaveNameAllowed(std::string_view name) { return !name.empty() && StaysInsideFolder(name); }

bool SaveFileExists(std::string_view name) {
  if (!SaveNameAllowed(name)) return false;
  const auto path = ResolvePath(SaveFilePath(name));
  std::error_code ec;
  return path && fs::is_regular_file(*path, ec);
}

bool DeleteSaveFile(std::string_view name) {
  if (!SaveNameAllowed(name)) return false;
  const auto path = ResolvePath(SaveFilePath(name));
  if (!path) return false;
  std::error_code ec;
  const bool removed = fs::is_regular_file(*path, ec) && fs::remove(*path, ec);
  ForgetFolderListing(path->parent_path());
  return removed;
}

bool TSelectSaveCache::SelectSaveExists(bool force) {
  ++calls_;
  if (force || calls_ >= kCallsPerTest) {
    calls_ = 0;
    exists_ = SaveFileExists(kSelectSaveFileName);
  }
  return exists_;
}

} // namespace vel
