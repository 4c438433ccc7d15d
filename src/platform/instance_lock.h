#pragma once
#include <filesystem>
#include <memory>

namespace vel {

// One running engine per game folder: an exclusive `flock` on a lock file named
// after the folder's real path, taken in one atomic step (two simultaneous
// starts cannot both win). The lock goes with the object, or with the process.
class TInstanceLock {
public:
  // Nothing when another process (or another lock of this one) holds the
  // folder's lock, or when the lock file cannot be made or is not a plain file
  // (a link is never followed), which standard error is told.
  static std::unique_ptr<TInstanceLock> Acquire(const std::filesystem::path& gameFolder);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // The lock file of a game folder: in $XDG_RUNTIME_DIR, else the temporary folder.
  static std::filesystem::path LockFileFor(const std::filesystem::path& gameFolder);

private:
  explicit TInstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

} // namespace vel
