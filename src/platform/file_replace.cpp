#include "platform/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace vel {
namespace {

bool WriteAll(int fd, const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

namespace fs = std::filesystem;

// The file a chain of symbolic links ends at (the path itself when it is no
// link); nothing for a chain that does not end.
std::optional<fs::path> FinalTarget(fs::path path) {
  constexpr int kMaxLinks = 40;
  for (int links = 0; links < kMaxLinks; ++links) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) return std::nullopt;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return std::nullopt;
}

// The permission bits of the file at `path`; nothing when there is none.
std::optional<mode_t> FileMode(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_mode & 07777;
}

} // namespace

bool ReplaceFile(const std::filesystem::path& link, const void* bytes, size_t size, fs::perms newFileMode) {
  // A link stays a link: the file it leads to is the one replaced.
  const auto path = FinalTarget(link);
  if (!path) return false;
  // The replacement is as private as the file it replaces.
  const mode_t mode = FileMode(*path).value_or(static_cast<mode_t>(newFileMode));
  std::string temp = path->string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  const bool written =
      WriteAll(fd, static_cast<const char*>(bytes), size) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  const bool replaced = written && closed && std::rename(temp.c_str(), path->c_str()) == 0;
  if (!replaced) std::remove(temp.c_str());
  return replaced;
}

} // namespace vel
