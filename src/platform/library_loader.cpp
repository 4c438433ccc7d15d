#include "platform/library_loader.h"

#include "platform/paths.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vel {
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> extraFolders; // main thread only
bool gameLibrariesAllowed = false;   // main thread only

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
#else
#error "the ELF machine of this processor is not known"
#endif
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// `path` lies inside `folder` (both canonical).
bool Inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    if (p == path.end() || *p != *f) return false;
  return p != path.end();
}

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

void AllowGameLibraries(bool allowed) { gameLibrariesAllowed = allowed; }
bool GameLibrariesAllowed() { return gameLibrariesAllowed; }

std::string GameLibraryRefusal(const fs::path& file, const fs::path& folder, bool allowed) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(fs::absolute(file, ec), ec);
  const fs::path realFolder = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec || !Inside(real, realFolder)) return "a link leaving its folder";
  if (!fs::is_regular_file(real, ec)) return "not a regular file";
  unsigned char header[EI_NIDENT + 4] = {};
  std::ifstream in(real, std::ios::binary);
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (header[0] == 'M' && header[1] == 'Z') return "a Windows library, which this engine cannot load";
  uint16_t machine = 0;
  std::memcpy(&machine, header + EI_NIDENT + 2, 2);
  if (!in || std::memcmp(header, ELFMAG, SELFMAG) != 0 || header[EI_CLASS] != kClass ||
      header[EI_DATA] != ELFDATA2LSB || machine != kMachine)
    return "not a shared library for this machine";
  if (!allowed) return "plug-ins are allowed only with --allow-plugins";
  return {};
}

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
  const auto own = ResolvePath(std::string(stem) + ".so", gameFolder);
  if (!own) return std::nullopt;
  const std::string refusal =
      GameLibraryRefusal(*own, gameFolder.empty() ? fs::current_path() : gameFolder, gameLibrariesAllowed);
  if (refusal.empty()) return own;
  const std::string line = "vel: the game's library " + own->string() + " skipped: " + refusal + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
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
