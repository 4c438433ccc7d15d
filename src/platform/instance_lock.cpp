#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vel {

namespace {

// The folder's real path, or its absolute one when it cannot be resolved.
std::filesystem::path RealFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(folder, ec);
  if (ec) real = std::filesystem::absolute(folder, ec);
  return real;
}

} // namespace

std::filesystem::path TInstanceLock::LockFileFor(const std::filesystem::path& gameFolder) {
  const std::filesystem::path real = RealFolder(gameFolder);
  // FNV-1a of the real path keeps the name short whatever the folder's name is.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : real.native()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char name[48];
  std::snprintf(name, sizeof name, "vel-%016llx.lock", static_cast<unsigned long long>(hash));
  return RuntimeFolder() / name;
}

std::filesystem::path TInstanceLock::RuntimeFolder() {
  std::error_code ec;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path folder = runtime && *runtime ? std::filesystem::path(runtime)
                                                     : std::filesystem::temp_directory_path(ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) folder = "/tmp";
  return folder;
}

namespace {

// Tries at taking a lock file that others keep removing and making anew.
constexpr int kAttempts = 100;

// Whether `file` names the file with these numbers now (not a link to it).
bool Names(const std::filesystem::path& file, dev_t device, ino_t inode) {
  struct stat status {};
  return ::lstat(file.c_str(), &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

} // namespace

std::unique_ptr<TInstanceLock> TInstanceLock::Acquire(const std::filesystem::path& gameFolder, std::string* refusal) {
  const std::filesystem::path file = LockFileFor(gameFolder);
  const auto refuse = [&](const std::string& why) {
    if (refusal) *refusal = why;
    return nullptr;
  };
  // A holder removes the file before it lets the lock go, so a start that
  // opened the file before that may lock a file no longer there: it opens
  // again, and only a lock on the file the name still leads to counts.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // The temporary folder is shared: a link or any other file planted under
    // the lock's name is neither followed nor taken.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      if (fd >= 0) ::close(fd);
      return refuse(file.string() + " cannot be used as the game's lock file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      ::close(fd);
      return refuse(held ? RealFolder(gameFolder).string() + " is already running"
                         : file.string() + " cannot be locked");
    }
    if (Names(file, status.st_dev, status.st_ino))
      return std::unique_ptr<TInstanceLock>(new TInstanceLock(fd, file));
    ::close(fd);
  }
  return refuse(file.string() + " keeps changing; the game's lock is not taken");
}

// Removed while still locked: a start that opened the old file and locks it
// after this finds the name gone or leading to a new file, and tries again.
// The file is first moved aside under a name of this process's own, so that
// the file compared with the held one is the file removed; a file that is not
// the held one (a fresh lock of another start, after ours was taken away by
// someone else) goes back under the lock's name. Where the folder cannot move
// a file so, the lock file stays, and the next start takes it over.
TInstanceLock::~TInstanceLock() {
  struct stat held {};
  const int folder = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0 && ::fstat(fd_, &held) == 0) {
    const std::string name = file_.filename().string();
    const std::string aside = name + "." + std::to_string(::getpid()) + ".gone";
    if (::renameat2(folder, name.c_str(), folder, aside.c_str(), RENAME_NOREPLACE) == 0) {
      struct stat moved {};
      if (::fstatat(folder, aside.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 && moved.st_dev == held.st_dev &&
          moved.st_ino == held.st_ino)
        ::unlinkat(folder, aside.c_str(), 0);
      else
        ::renameat2(folder, aside.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
    }
  }
  if (folder >= 0) ::close(folder);
  ::close(fd_);
}

} // namespace vel
