#include "platform/library_loader.h"

#include "platform/paths.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace vel {
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> extraFolders; // main thread only

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

// Start of the last path component; the second byte of a Shift-JIS character
// is never taken as a separator.
size_t BaseNameStart(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c)) {
      ++i;
    } else if (c == '\\' || c == '/' || c == ':') {
      start = i + 1;
    }
  }
  return start;
}

// `path` without the extension of its last component.
std::string_view WithoutExtension(std::string_view path) {
  const size_t base = BaseNameStart(path);
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < base) return path;
  return path.substr(0, dot);
}

} // namespace

fs::path EngineLibraryFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path() / "lib";
}

void AddLibrarySearchFolder(const fs::path& folder) { extraFolders.push_back(folder); }

std::optional<fs::path> FindLibrary(std::string_view winPath, const fs::path& gameFolder) {
  const std::string_view stem = WithoutExtension(winPath);
  const std::string_view baseStem = stem.substr(BaseNameStart(stem));
  if (baseStem.empty()) return std::nullopt;

  const std::string ownName = std::string(baseStem) + ".so";
  std::vector<fs::path> folders{EngineLibraryFolder()};
  folders.insert(folders.end(), extraFolders.begin(), extraFolders.end());
  for (const fs::path& folder : folders) {
    if (folder.empty()) continue;
    if (auto found = ResolvePath(ownName, folder); found && fs::is_regular_file(*found)) return found;
  }
  if (!StaysInsideFolder(stem)) return std::nullopt;
  if (auto plugin = ResolvePath(std::string(stem) + ".so", gameFolder); plugin && fs::is_regular_file(*plugin))
    return plugin;
  return std::nullopt;
}

std::unique_ptr<TLibrary> TLibrary::Open(const fs::path& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  if (ec) return nullptr;
  void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return std::unique_ptr<TLibrary>(new TLibrary(handle));
}

TLibrary::~TLibrary() { dlclose(handle_); }

void* TLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

fs::path TLibrary::FilePath() const {
  link_map* map = nullptr;
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  return map->l_name;
}

} // namespace vel
