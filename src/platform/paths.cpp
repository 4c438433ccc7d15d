#include "platform/paths.h"

#include "platform/confined_open.h"
#include "platform/sjis.h"

#include <dirent.h>
#include <fcntl.h>

#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vel {
namespace fs = std::filesystem;

namespace {

struct TFolderListing {
  fs::file_time_type stamp;
  std::unordered_map<std::string, std::string> byLowerName; // lower-cased name -> real name
};

std::mutex cacheLock;
std::map<std::string, TFolderListing> listings; // guarded by cacheLock, keyed by folder path

// Splits at "\\" and "/", never at the second byte of a Shift-JIS character
// (as in "表", 95 5C).
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (IsSJISLeadByte(c) && i + 1 < path.size()) {
      current += path.substr(i, 2);
      ++i;
    } else if (c == '\\' || c == '/') {
      if (!current.empty() && current != ".") parts.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(c);
    }
  }
  if (!current.empty() && current != ".") parts.push_back(current);
  return parts;
}

// The names in the folder `folder` beneath `root`, read through a confined
// open, so that a folder reached through a link that leaves the root lists as empty.
void ListFolder(const fs::path& root, const fs::path& folder, TFolderListing& listing) {
  TFileHandle handle = OpenBeneath(folder, O_RDONLY | O_DIRECTORY, root);
  if (!handle) return;
  DIR* dir = ::fdopendir(handle.Get());
  if (!dir) return;
  handle.Release();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") listing.byLowerName.emplace(AsciiLower(name), name);
  }
  ::closedir(dir);
}

// Real name of `component` inside `folder` beneath `root`, or nothing.
std::optional<std::string> FindInFolder(const fs::path& root, const fs::path& folder, const std::string& component) {
  if (component == "..") return component;
  std::error_code ec;
  fs::path dir = root / folder;
  if (dir.empty()) dir = ".";
  auto stamp = fs::last_write_time(dir, ec);
  if (ec) return std::nullopt;

  std::lock_guard guard(cacheLock);
  TFolderListing& listing = listings[dir.string()];
  if (listing.byLowerName.empty() || listing.stamp != stamp) {
    listing.byLowerName.clear();
    listing.stamp = stamp;
    ListFolder(root, folder, listing);
  }
  auto lookup = [&](const std::string& name) -> std::optional<std::string> {
    auto it = listing.byLowerName.find(AsciiLower(name));
    if (it == listing.byLowerName.end()) return std::nullopt;
    return it->second;
  };
  if (auto utf8 = SjisToUtf8(component); utf8 && *utf8 != component) {
    if (auto found = lookup(*utf8)) return found;
  }
  return lookup(component);
}

std::string WrittenName(const std::string& component) {
  auto utf8 = SjisToUtf8(component);
  return utf8 ? *utf8 : component;
}

} // namespace

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

namespace {

enum class TResolve { Existing, ForWrite, ForWriteInFolders };

// The components of `winPath` found beneath `root`, as a path relative to it.
// For writing, the first missing component and all after it are kept as
// written; in folders only: nothing when an existing component before them is
// no folder.
std::optional<fs::path> Resolve(std::string_view winPath, const fs::path& root, TResolve mode) {
  fs::path current;
  bool missing = false;
  for (const std::string& component : SplitComponents(winPath)) {
    if (!missing) {
      if (auto real = FindInFolder(root, current, component)) {
        current /= *real;
        continue;
      }
      if (mode == TResolve::Existing) return std::nullopt;
      std::error_code ec;
      if (mode == TResolve::ForWriteInFolders && !current.empty() && !fs::is_directory(root / current, ec))
        return std::nullopt;
      missing = true;
    }
    current /= WrittenName(component);
  }
  return current;
}

fs::path Beneath(const fs::path& base, const fs::path& relative) {
  if (relative.empty()) return base.empty() ? fs::path(".") : base;
  return base / relative;
}

} // namespace

std::optional<fs::path> ResolvePath(std::string_view winPath, const fs::path& base) {
  const fs::path root = !winPath.empty() && winPath.front() == '/' ? fs::path("/") : base;
  const auto relative = Resolve(winPath, root, TResolve::Existing);
  if (!relative) return std::nullopt;
  return Beneath(root, *relative);
}

std::optional<fs::path> ResolvePathForWrite(std::string_view winPath, const fs::path& base) {
  const fs::path root = !winPath.empty() && winPath.front() == '/' ? fs::path("/") : base;
  const auto relative = Resolve(winPath, root, TResolve::ForWriteInFolders);
  if (!relative) return std::nullopt;
  return Beneath(root, *relative);
}

std::optional<fs::path> ResolveBeneath(std::string_view winPath, const fs::path& root) {
  if (!StaysInsideFolder(winPath)) return std::nullopt;
  return Resolve(winPath, root, TResolve::Existing);
}

std::optional<fs::path> ResolveBeneathForWrite(std::string_view winPath, const fs::path& root) {
  if (!StaysInsideFolder(winPath)) return std::nullopt;
  // Whether the folders on the way are folders is the confined open's to find.
  return Resolve(winPath, root, TResolve::ForWrite);
}

bool StaysInsideFolder(std::string_view winPath) {
  if (!winPath.empty() && (winPath.front() == '\\' || winPath.front() == '/')) return false;
  int depth = 0;
  for (const std::string& component : SplitComponents(winPath)) {
    if (component.find(':') != std::string::npos) return false;
    depth += component == ".." ? -1 : 1;
    if (depth < 0) return false;
  }
  return true;
}

std::string_view FolderPart(std::string_view winPath) {
  size_t end = 0;
  for (size_t i = 0; i < winPath.size(); ++i) {
    const auto c = static_cast<unsigned char>(winPath[i]);
    if (IsSJISLeadByte(c))
      ++i;
    else if (c == '\\' || c == '/')
      end = i;
  }
  return winPath.substr(0, end);
}

void ForgetFolderListing(const fs::path& folder) {
  std::lock_guard guard(cacheLock);
  if (folder.empty()) {
    listings.clear();
    return;
  }
  listings.erase(folder.string());
}

} // namespace vel
