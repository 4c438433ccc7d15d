#include "platform/file_replace.h"

#include "platform/confined_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <set>
#include <string>

namespace vel {
namespace fs = std::filesystem;

namespace {

// A temporary is named "." + the file's name + kMarker + kSuffixSize letters
// and digits: hidden, and marked so that no name a player gives a copy is ever
// taken for one.
constexpr std::string_view kMarker = ".vel-tmp-";
constexpr size_t kSuffixSize = 6;
constexpr std::string_view kSuffixCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string NewTemporaryName(const std::string& file) {
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, kSuffixCharacters.size() - 1);
  std::string name = "." + file + std::string(kMarker);
  for (size_t i = 0; i < kSuffixSize; ++i) name += kSuffixCharacters[pick(random)];
  return name;
}

// Whether `name` is one of the temporary names ReplaceFile gives a file.
bool IsReplacementTemporary(std::string_view name) {
  if (name.size() < 2 + kMarker.size() + kSuffixSize || name[0] != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kSuffixSize);
  return name.substr(name.size() - kSuffixSize - kMarker.size(), kMarker.size()) == kMarker &&
         std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return kSuffixCharacters.find(c) != std::string_view::npos; });
}

// The folders swept this run, by their real path. A sweep runs while the lock
// is held, so no write of this run makes a temporary in a folder being swept.
std::mutex sweepLock;
std::set<std::string> sweptFolders; // guarded by sweepLock

void RemoveStaleTemporaries(int folder) {
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* dir = ::fdopendir(listed);
  if (!dir) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    struct stat status {};
    if (IsReplacementTemporary(entry->d_name) &&
        ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
      ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(dir);
}

// Removes the temporaries that runs killed between write and rename left in
// `folder`, the first time this run writes there: a folder of many files is
// listed once, not at every write.
void SweepOnce(int folder) {
  std::error_code ec;
  const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(folder), ec);
  std::lock_guard guard(sweepLock);
  if (!ec && !sweptFolders.insert(real.string()).second) return;
  RemoveStaleTemporaries(folder);
}

} // namespace


bool ReplaceFile(const fs::path& path, const void* bytes, size_t size, fs::perms newFileMode, const fs::path& root) {
  std::string name;
  const TFileHandle folder = OpenFolderOfBeneath(path, name, root);
  if (!folder) return false;
  struct stat status {};
  if (::fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return false;
    status.st_mode = 0;
  }
  if (status.st_mode != 0 && !S_ISREG(status.st_mode)) {
    errno = EISDIR;
    return false;
  }
  SweepOnce(folder.Get());
  // The replacement is as private as the file it replaces.
  const mode_t mode = status.st_mode != 0 ? status.st_mode & 07777 : static_cast<mode_t>(newFileMode);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = NewTemporaryName(name);
    fd = ::openat(folder.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  const bool written = WriteAll(fd, std::string_view(static_cast<const char*>(bytes), size)) &&
                       ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed && ::renameat(folder.Get(), temp.c_str(), folder.Get(), name.c_str()) == 0) return true;
  const int error = errno;
  ::unlinkat(folder.Get(), temp.c_str(), 0);
  errno = error;
  return false;
}

} // namespace vel
