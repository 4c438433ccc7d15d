#include "platform/paths.h"

#include "platform/sjis.h"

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
    if (((c >= 0x81 && c <= 0x9F) || c >= 0xE0) && i + 1 < path.size()) {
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

// Real name of `component` inside `folder`, or nothing.
std::optional<std::string> FindInFolder(const fs::path& folder, const std::string& component) {
  if (component == "..") return component;
  std::error_code ec;
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  auto stamp = fs::last_write_time(dir, ec);
  if (ec) return std::nullopt;

  std::lock_guard guard(cacheLock);
  TFolderListing& listing = listings[dir.string()];
  if (listing.byLowerName.empty() || listing.stamp != stamp) {
    listing.byLowerName.clear();
    listing.stamp = stamp;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      std::string name = entry.path().filename().string();
      listing.byLowerName.emplace(AsciiLower(name), name);
    }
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

std::optional<fs::path> ResolvePath(std::string_view winPath, const fs::path& base) {
  fs::path current = base;
  if (!winPath.empty() && winPath.front() == '/') current = "/";
  for (const std::string& component : SplitComponents(winPath)) {
    auto real = FindInFolder(current, component);
    if (!real) return std::nullopt;
    current /= *real;
  }
  if (current.empty()) current = ".";
  return current;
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

std::optional<fs::path> ResolvePathForWrite(std::string_view winPath, const fs::path& base) {
  fs::path current = base;
  if (!winPath.empty() && winPath.front() == '/') current = "/";
  bool missing = false;
  for (const std::string& component : SplitComponents(winPath)) {
    if (!missing) {
      std::error_code ec;
      if (!current.empty() && !fs::is_directory(current, ec)) return std::nullopt;
      if (auto real = FindInFolder(current, component)) {
        current /= *real;
        continue;
      }
      missing = true;
    }
    current /= WrittenName(component);
  }
  if (current.empty()) current = ".";
  return current;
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
