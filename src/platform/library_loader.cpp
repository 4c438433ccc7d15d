/*
 * Finds and opens shared libraries that a game names by Windows path. FindLibrary first looks for
 * the bare name with ".so" in the engine's lib folder and in any added folders. It then looks for
 * the game's own file, which OpenGameLibrary checks through one descriptor. The /proc/self/fd name
 * of that descriptor is what TLibrary::Open later hands to dlopen.
 */
#include "platform/library_loader.h"

#include "platform/confined_open.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/terminal_text.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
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

// Game libraries are loaded by the name "/proc/self/fd/N" of the descriptor
// they were checked through. The dynamic loader remembers a library by that
// name, so each file's descriptor stays open for the rest of the run and the
// name never comes to mean another file.
std::mutex loadNamesLock;
std::map<std::pair<dev_t, ino_t>, std::string> loadNames; // guarded by loadNamesLock

std::string LoadNameOf(TFileHandle file, const struct stat& status) {
  std::lock_guard guard(loadNamesLock);
  // Keyed by device and inode: a later opening of the same file gets the first name back, and only
  // the first handle gives up its descriptor.
  auto [it, added] = loadNames.try_emplace({status.st_dev, status.st_ino});
  if (added) it->second = "/proc/self/fd/" + std::to_string(file.Release());
  return it->second;
}

bool ReadAll(int fd, unsigned char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Start of the last path component; the second byte of a Shift-JIS character
// is never taken as a separator.
size_t BaseNameStart(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte swallows the next byte, so in "a/b.dll" the start is 2, while a separator
    // character that is a second byte never moves it.
    if (IsSJISLeadByte(c)) {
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
  // A dot before the last component is left alone: "dir.x/name" has its dot at 3, before the base
  // at 6, so it comes back whole.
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

std::optional<TLibraryFile> OpenGameLibrary(const fs::path& path, const fs::path& gameFolder, bool allowed,
                                            std::string& reason) {
  reason.clear();
  // O_NONBLOCK keeps an open of a FIFO or device from waiting before fstat rejects it as not a
  // regular file.
  TFileHandle file = OpenBeneath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, gameFolder);
  if (!file) {
    if (errno == EXDEV) reason = "a link leaving its folder";
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    reason = "not a regular file";
    return std::nullopt;
  }
  // The identification bytes plus e_type and e_machine; a short file fails the read but keeps the
  // bytes it did get.
  unsigned char header[EI_NIDENT + 4] = {};
  const bool read = ReadAll(file.Get(), header, sizeof header);
  uint16_t machine = 0;
  std::memcpy(&machine, header + EI_NIDENT + 2, 2);
  // Checked in order, so a file that is not a library for this machine is named as such even when
  // plug-ins are off; "MZ" begins a Windows executable.
  if (header[0] == 'M' && header[1] == 'Z')
    reason = "a Windows library, which this engine cannot load";
  else if (!read || std::memcmp(header, ELFMAG, SELFMAG) != 0 || header[EI_CLASS] != kClass ||
           header[EI_DATA] != ELFDATA2LSB || machine != kMachine)
    reason = "not a shared library for this machine";
  else if (!allowed)
    reason = "plug-ins are allowed only with --allow-plugins";
  if (!reason.empty()) return std::nullopt;
  return TLibraryFile(gameFolder / path, LoadNameOf(std::move(file), status));
}

std::optional<TLibraryFile> FindLibrary(std::string_view winPath, const fs::path& gameFolder) {
  const std::string_view stem = WithoutExtension(winPath);
  const std::string_view baseStem = stem.substr(BaseNameStart(stem));
  if (baseStem.empty()) return std::nullopt;

  const std::string ownName = std::string(baseStem) + ".so";
  std::vector<fs::path> folders{EngineLibraryFolder()};
  folders.insert(folders.end(), extraFolders.begin(), extraFolders.end());
  for (const fs::path& folder : folders) {
    if (folder.empty()) continue;
    // Engine and added folders win over the game's own copy, and their files skip the ELF and
    // permission checks.
    if (auto found = ResolvePath(ownName, folder); found && fs::is_regular_file(*found)) return TLibraryFile(*found);
  }
  // The game's copy keeps the path's folders, so "plugins/foo.dll" looks for "plugins/foo.so"
  // beneath the game folder, while the engine folders were searched for "foo.so".
  const auto own = ResolveBeneath(std::string(stem) + ".so", gameFolder);
  if (!own) return std::nullopt;
  std::string refusal;
  auto checked = OpenGameLibrary(*own, gameFolder, gameLibrariesAllowed, refusal);
  // A refusal goes to standard error with the path made terminal-safe; a failed open other than
  // EXDEV prints nothing.
  if (!refusal.empty()) {
    const std::string line =
        "vel: the game's library " + TerminalSafe((gameFolder / *own).string()) + " skipped: " + refusal + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  return checked;
}

std::unique_ptr<TLibrary> TLibrary::Open(const fs::path& path) {
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  if (ec) return nullptr;
  void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return std::unique_ptr<TLibrary>(new TLibrary(handle, {}));
}

std::unique_ptr<TLibrary> TLibrary::Open(const TLibraryFile& file) {
  // A load name equal to the path means no held descriptor, so the file is loaded by its absolute
  // path; otherwise dlopen gets the /proc/self/fd name and path_ keeps the game path for FilePath.
  if (file.LoadName() == file.Path().string()) return Open(file.Path());
  void* handle = dlopen(file.LoadName().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return std::unique_ptr<TLibrary>(new TLibrary(handle, file.Path()));
}

std::unique_ptr<TLibrary> TLibrary::OpenSystem(const std::string& soname, std::string& reason) {
  void* handle = dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    reason = error ? error : soname + " cannot be loaded";
    return nullptr;
  }
  return std::unique_ptr<TLibrary>(new TLibrary(handle, {}));
}

TLibrary::~TLibrary() { dlclose(handle_); }

void* TLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

fs::path TLibrary::FilePath() const {
  // Without a stored path, the name the dynamic loader records in its link map is returned.
  if (!path_.empty()) return path_;
  link_map* map = nullptr;
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  return map->l_name;
}

} // namespace vel
