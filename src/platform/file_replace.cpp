#include "platform/file_replace.h"

#include "platform/confined_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <string>

namespace vel {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinks = 40;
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

// The folder that holds the file `path` leads to, links followed while they
// stay beneath `root`, opened beneath it; `name` is the file's name there and
// `status` its status (st_mode 0 when there is no file yet).
TFileHandle OpenTargetFolder(fs::path path, const fs::path& root, std::string& name, struct stat& status) {
  for (int links = 0;; ++links) {
    name = path.filename().string();
    if (name.empty() || name == "." || name == "..") {
      errno = EISDIR;
      return {};
    }
    TFileHandle folder = OpenBeneath(path.parent_path(), O_RDONLY | O_DIRECTORY, root);
    if (!folder) return {};
    status = {};
    if (::fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return {};
      status.st_mode = 0;
      return folder;
    }
    if (!S_ISLNK(status.st_mode)) return folder;
    if (links == kMaxLinks) {
      errno = ELOOP;
      return {};
    }
    char buffer[PATH_MAX];
    const ssize_t size = ::readlinkat(folder.Get(), name.c_str(), buffer, sizeof buffer);
    if (size < 0 || static_cast<size_t>(size) == sizeof buffer) return {};
    const fs::path target(std::string(buffer, static_cast<size_t>(size)));
    if (!target.is_absolute()) {
      path = path.parent_path() / target;
      continue;
    }
    std::error_code ec;
    const fs::path realRoot = fs::canonical(root.empty() ? fs::path(".") : root, ec);
    path = target.lexically_normal().lexically_relative(realRoot);
    if (ec || path.empty() || *path.begin() == "..") {
      errno = EXDEV;
      return {};
    }
  }
}

void RemoveStaleTemporaries(int folder, const std::string& name) {
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* dir = ::fdopendir(listed);
  if (!dir) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    struct stat status {};
    if (IsReplacementTemporary(entry->d_name, name) &&
        ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
      ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(dir);
}

} // namespace

bool IsReplacementTemporary(std::string_view name, std::string_view file) {
  if (name.size() != 1 + file.size() + kMarker.size() + kSuffixSize || name[0] != '.') return false;
  name.remove_prefix(1);
  if (!name.starts_with(file)) return false;
  name.remove_prefix(file.size());
  if (!name.starts_with(kMarker)) return false;
  name.remove_prefix(kMarker.size());
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return kSuffixCharacters.find(c) != std::string_view::npos; });
}

bool ReplaceFile(const fs::path& path, const void* bytes, size_t size, fs::perms newFileMode, const fs::path& root) {
  std::string name;
  struct stat status {};
  const TFileHandle folder = OpenTargetFolder(path, root, name, status);
  if (!folder) return false;
  if (status.st_mode != 0 && !S_ISREG(status.st_mode)) {
    errno = EISDIR;
    return false;
  }
  RemoveStaleTemporaries(folder.Get(), name);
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
