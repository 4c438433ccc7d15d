#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace vel {

// One running engine per game folder: an exclusive `flock` on a lock file named
// after the folder's real path, taken in one atomic step (two simultaneous
// starts cannot both win). The lock goes with the object, or with the process;
// the object removes its lock file while it still holds the lock, and only the
// file it holds.
class TInstanceLock {
public:
  // Nothing when another process (or another lock of this one) holds the
  // folder's lock, or when the lock file cannot be made or is not a plain file
  // (a link is never followed); `refusal`, when given, then says why in one
  // line: "FOLDER is already running" (the folder's real path) or what is
  // wrong with the lock file.
  static std::unique_ptr<TInstanceLock> Acquire(const std::filesystem::path& gameFolder,
                                                std::string* refusal = nullptr);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // The lock file of a game folder, in RuntimeFolder().
  static std::filesystem::path LockFileFor(const std::filesystem::path& gameFolder);
  // Where the engine keeps the files of a run: $XDG_RUNTIME_DIR, else the
  // temporary folder.
  static std::filesystem::path RuntimeFolder();

private:
  TInstanceLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
  int fd_; // the locked file, which file_ names while the lock is held
  std::filesystem::path file_;
};

} // namespace vel
