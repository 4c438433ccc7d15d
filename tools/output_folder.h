#pragma once
// A tool makes the folders it is asked to write into, as `mkdir -p` would, so a
// maker's command works in a fresh folder. A folder it cannot make (a plain
// file stands in the way) shows as the write's own failure, which names the path.

#include <filesystem>
#include <system_error>

namespace vel::tool {

inline void MakeFolder(const std::filesystem::path& folder) {
  std::error_code shownByTheWrite;
  if (!folder.empty()) std::filesystem::create_directories(folder, shownByTheWrite);
}

inline void MakeFolderOf(const std::filesystem::path& file) { MakeFolder(file.parent_path()); }

} // namespace vel::tool
