#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vel {

std::filesystem::path TInstanceLock::LockFileFor(const std::filesystem::path& gameFolder) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(gameFolder, ec);
  if (ec) real = std::filesystem::absolute(gameFolder, ec);
  // FNV-1a of the real path keeps the name short whatever the folder's name is.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : real.native()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char name[48];
  std::snprintf(name, sizeof name, "vel-%016llx.lock", static_cast<unsigned long long>(hash));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path folder = runtime && *runtime ? std::filesystem::path(runtime)
                                                     : std::filesystem::temp_directory_path(ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) folder = "/tmp";
  return folder / name;
}

std::unique_ptr<TInstanceLock> TInstanceLock::Acquire(const std::filesystem::path& gameFolder) {
  const std::filesystem::path file = LockFileFor(gameFolder);
  // The temporary folder is shared: a link or any other file planted under the
  // lock's name is neither followed nor taken.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    std::fprintf(stderr, "vel: %s cannot be used as the game's lock file\n", file.c_str());
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TInstanceLock>(new TInstanceLock(fd));
}

// The file stays: removing it would let a start that opened it before the
// removal lock an orphan while a third start locks a new file.
TInstanceLock::~TInstanceLock() { ::close(fd_); }

} // namespace vel
