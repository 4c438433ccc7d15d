/*
 * Opens files beneath a root folder so that no path or symbolic link leads outside it. OpenBeneath
 * first tries the kernel's openat2 with RESOLVE_BENEATH. When the kernel lacks that call, forbids
 * it, or refuses an absolute link, TWalk resolves the path one component at a time with
 * O_NOFOLLOW, following links by hand and failing with EXDEV where one would climb above the root.
 * The other functions resolve game paths through ResolveBeneath and then open, test, create or
 * remove entries through these handles, forgetting folder listings after a change. Write failures
 * are reported on stderr.
 */
#include "platform/confined_open.h"

#include "platform/file_replace.h"
#include "platform/paths.h"
#include "platform/terminal_text.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace vel {
namespace fs = std::filesystem;

TFileHandle::~TFileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// The held descriptor is closed before the other's is taken; self-assignment does nothing.
TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

// The caller takes over the descriptor, and this handle no longer closes it.
int TFileHandle::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

namespace {

// Limits the links followed in one walk; one more gives ELOOP.
constexpr int kMaxLinks = 40;
std::atomic<bool> kernelResolve{true}; // false once the kernel turned openat2 down, or for tests

int Fail(int error) {
  errno = error;
  return -1;
}

bool Refuse(int error) {
  errno = error;
  return false;
}

// Splits on "/" and drops empty parts: "a//b/" gives a and b, "/x" gives x, and "" gives none.
std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// O_TMPFILE shares O_DIRECTORY's bit, so it is tested as a whole.
bool CreatesFile(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// openat2 beneath `dirFd`; -1 with errno ENOSYS when the kernel has none.
int KernelOpen(int dirFd, const std::string& path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  // openat2 rejects a non-zero mode when no file is created, so the mode is zeroed then.
  how.mode = CreatesFile(flags) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // EAGAIN is retried; after three tries -1 is returned with errno still EAGAIN.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const long fd = ::syscall(SYS_openat2, dirFd, path.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EAGAIN) return static_cast<int>(fd);
  }
  return -1;
}

// A path walk by hand for kernels without openat2, and for absolute links
// whose target lies inside the root (which openat2 refuses): every component is
// opened with O_NOFOLLOW beneath the folder before it, and a link is read and
// its target walked in its place, from the root for an absolute target that
// names a place inside the root, never above the root.
class TWalk {
public:
  TWalk(int rootFd, const fs::path& root) : rootFd_(rootFd), root_(root) {}

  // Takes components from a queue into whose front followed links splice their targets. A ".."
  // pops an entered folder, or fails with EXDEV at the root. The last component is opened with
  // O_NOFOLLOW, so a final link is found and followed here rather than by the kernel.
  int Open(const std::string& path, int flags, mode_t mode) {
    std::deque<std::string> pending = Components(path);
    // An empty path opens the root itself as ".".
    if (pending.empty()) pending.emplace_back(".");
    while (!pending.empty()) {
      std::string name = std::move(pending.front());
      pending.pop_front();
      if (name == "..") {
        if (folders_.empty()) return Fail(EXDEV);
        folders_.pop_back();
        // A ".." that ends the path opens the folder that is now current as ".".
        name = ".";
      }
      // A "." in the middle is skipped; at the end it opens the current folder.
      if (name == "." && !pending.empty()) continue;
      if (!pending.empty()) {
        if (!Enter(name, pending)) return -1;
        continue;
      }
      const int fd = ::openat(Current(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
      const bool follow = (flags & O_NOFOLLOW) == 0;
      if (fd >= 0) {
        // O_PATH opens a link itself rather than refusing it.
        if ((flags & O_PATH) == 0 || !follow || !IsLink(fd)) return fd;
        ::close(fd);
      } else {
        const int error = errno;
        // With O_NOFOLLOW, a link fails with ELOOP or ENOTDIR, and that marks a link to follow;
        // any other error, or the caller's own O_NOFOLLOW, is returned as it is.
        if (!follow || (error != ELOOP && error != ENOTDIR) || !IsLinkAt(Current(), name)) return Fail(error);
      }
      if (!Follow(name, pending)) return -1;
    }
    return Fail(ENOENT);
  }

  // The folder holding what `path` names, links on the way and in the last
  // component followed; `name` is the last component's name there. EISDIR when
  // the path ends at a folder of its own ("." or "..").
  int OpenFolderOf(const std::string& path, std::string& name) {
    // "." and ".." are consumed here, so a path made only of them ends in EISDIR.
    std::deque<std::string> pending = Components(path);
    while (!pending.empty()) {
      std::string part = std::move(pending.front());
      pending.pop_front();
      if (part == "..") {
        if (folders_.empty()) return Fail(EXDEV);
        folders_.pop_back();
        continue;
      }
      if (part == ".") continue;
      if (!pending.empty()) {
        if (!Enter(part, pending)) return -1;
        continue;
      }
      // A last component that is a link is replaced by its target, so `name` ends up naming the
      // link's end.
      if (IsLinkAt(Current(), part)) {
        if (!Follow(part, pending)) return -1;
        continue;
      }
      name = std::move(part);
      // A duplicate outlives the walk, whose entered folders close with it; with nothing entered,
      // the root descriptor is duplicated.
      return ::fcntl(Current(), F_DUPFD_CLOEXEC, 0);
    }
    return Fail(EISDIR);
  }

private:
  int Current() const { return folders_.empty() ? rootFd_ : folders_.back().Get(); }

  static bool IsLink(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISLNK(status.st_mode);
  }

  static bool IsLinkAt(int folder, const std::string& name) {
    struct stat status {};
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
  }

  // Steps into the folder `name`, or walks the link it is.
  bool Enter(const std::string& name, std::deque<std::string>& pending) {
    // O_PATH with O_NOFOLLOW opens the entry itself, so fstat sees a link instead of following it.
    TFileHandle next(::openat(Current(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return false;
    struct stat status {};
    if (::fstat(next.Get(), &status) != 0) return false;
    if (S_ISLNK(status.st_mode)) return Follow(name, pending);
    if (!S_ISDIR(status.st_mode)) return Refuse(ENOTDIR);
    folders_.push_back(std::move(next));
    return true;
  }

  // Puts the target of the link `name` in the current folder before `pending`.
  bool Follow(const std::string& name, std::deque<std::string>& pending) {
    // The count covers the whole walk, not one link chain.
    if (++links_ > kMaxLinks) return Refuse(ELOOP);
    char buffer[PATH_MAX];
    const ssize_t size = ::readlinkat(Current(), name.c_str(), buffer, sizeof buffer);
    if (size < 0) return false;
    // A target that fills the whole buffer may have been cut short, so it is refused.
    if (static_cast<size_t>(size) == sizeof buffer) return Refuse(ENAMETOOLONG);
    fs::path target(std::string(buffer, static_cast<size_t>(size)));
    if (target.is_absolute()) {
      std::error_code ec;
      const fs::path realRoot = fs::canonical(root_.empty() ? fs::path(".") : root_, ec);
      if (ec) return false;
      // For root /g and target /g/data/x this gives data/x; /etc/x gives ../etc/x, which is
      // refused below.
      target = target.lexically_normal().lexically_relative(realRoot);
      if (target.empty() || *target.begin() == "..") return Refuse(EXDEV);
      // Clearing the entered folders restarts the walk at the root.
      folders_.clear();
    }
    std::deque<std::string> parts = Components(target.string());
    pending.insert(pending.begin(), parts.begin(), parts.end());
    return true;
  }

  int rootFd_;
  // Held by reference, so the path must outlive the walk.
  const fs::path& root_;
  std::vector<TFileHandle> folders_; // the folders entered below the root, innermost last
  int links_ = 0;
};

} // namespace

void UseKernelResolve(bool use) { kernelResolve = use; }

// Loops over partial writes and EINTR; a write of zero bytes becomes EIO so the loop cannot spin.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return Refuse(EIO);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Absolute paths are refused with EXDEV, an empty path opens the root, and an empty root means the
// current folder.
TFileHandle OpenBeneath(const fs::path& path, int flags, const fs::path& root, mode_t mode) {
  if (path.is_absolute()) {
    errno = EXDEV;
    return {};
  }
  const std::string text = path.empty() ? std::string(".") : path.string();
  TFileHandle rootHandle;
  int rootFd = AT_FDCWD;
  if (!root.empty()) {
    // The root is opened once, so the kernel call and the walk resolve against the same folder.
    rootHandle = TFileHandle(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootHandle) return {};
    rootFd = rootHandle.Get();
  }
  if (kernelResolve) {
    const int fd = KernelOpen(rootFd, text, flags | O_CLOEXEC, mode);
    if (fd >= 0) return TFileHandle(fd);
    // Without openat2 (an old kernel) the walk answers from now on. It also
    // answers where a sandbox forbids the call, and for an absolute link, which
    // may still lead inside.
    if (errno == ENOSYS || errno == E2BIG)
      kernelResolve = false;
    else if (errno != EXDEV && errno != EPERM)
      return {};
  }
  // With no root given, the walk gets the current folder opened as its root.
  if (!rootHandle) {
    rootHandle = TFileHandle(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootHandle) return {};
  }
  TWalk walk(rootHandle.Get(), root);
  return TFileHandle(walk.Open(text, flags, mode));
}

// Always walks by hand, since it must stop at the last component's folder and report that
// component's name.
TFileHandle OpenFolderOfBeneath(const fs::path& path, std::string& name, const fs::path& root) {
  if (path.is_absolute()) {
    errno = EXDEV;
    return {};
  }
  const TFileHandle rootHandle(::open(root.empty() ? "." : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!rootHandle) return {};
  TWalk walk(rootHandle.Get(), root);
  return TFileHandle(walk.OpenFolderOf(path.string(), name));
}

namespace {

// A name that ResolveBeneath cannot place beneath the root reports ENOENT.
TFileHandle OpenNamed(std::string_view winPath, int flags, const fs::path& root) {
  const auto path = ResolveBeneath(winPath, root);
  if (!path) {
    errno = ENOENT;
    return {};
  }
  return OpenBeneath(*path, flags, root);
}

} // namespace

TEntryKind EntryKindBeneath(std::string_view winPath, const fs::path& root) {
  // O_PATH opens without reading, so an entry can be classified even when it is unreadable; a
  // failed open gives Missing.
  const TFileHandle handle = OpenNamed(winPath, O_PATH, root);
  struct stat status {};
  if (!handle || ::fstat(handle.Get(), &status) != 0) return TEntryKind::Missing;
  if (S_ISREG(status.st_mode)) return TEntryKind::File;
  if (S_ISDIR(status.st_mode)) return TEntryKind::Folder;
  return TEntryKind::Other;
}

TFileHandle OpenFileBeneath(std::string_view winPath, const fs::path& root) {
  // Non-blocking, so that a fifo cannot hold the open; only a regular file is kept.
  TFileHandle handle = OpenNamed(winPath, O_RDONLY | O_NONBLOCK | O_NOCTTY, root);
  struct stat status {};
  if (!handle || ::fstat(handle.Get(), &status) != 0) return {};
  if (!S_ISREG(status.st_mode)) {
    errno = EISDIR;
    return {};
  }
  ::fcntl(handle.Get(), F_SETFL, 0);
  return handle;
}

// Creates the missing folders one component at a time, reopening each step through OpenBeneath so
// it is checked against the root.
bool MakeFoldersBeneath(std::string_view winPath, const fs::path& root) {
  const auto path = ResolveBeneathForWrite(winPath, root);
  if (!path) return false;
  fs::path made;
  for (const fs::path& part : *path) {
    const fs::path parent = made;
    made /= part;
    // An existing folder is passed over; any error but ENOENT, such as ENOTDIR for a file in the
    // way, stops the walk.
    if (OpenBeneath(made, O_PATH | O_DIRECTORY, root)) continue;
    if (errno != ENOENT) return false;
    const TFileHandle folder = OpenBeneath(parent, O_PATH | O_DIRECTORY, root);
    // EEXIST is accepted for a folder that appeared meanwhile; the reopen below checks that it is
    // a folder beneath the root.
    if (!folder || (::mkdirat(folder.Get(), part.c_str(), 0755) != 0 && errno != EEXIST)) return false;
    // The parent's cached listing is dropped so the new folder shows up.
    ForgetFolderListing(root / parent);
    if (!OpenBeneath(made, O_PATH | O_DIRECTORY, root)) return false;
  }
  return true;
}

bool RemoveFileBeneath(std::string_view winPath, const fs::path& root) {
  const auto path = ResolveBeneath(winPath, root);
  // A name ending in a folder, ".", or ".." is refused before anything is opened.
  if (!path || path->filename().empty() || path->filename() == "." || path->filename() == "..") return false;
  const TFileHandle file = OpenBeneath(*path, O_PATH, root);
  struct stat status {};
  // A link is followed to check that its target is a regular file, but unlinkat removes the name
  // in the folder.
  if (!file || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const TFileHandle folder = OpenBeneath(path->parent_path(), O_PATH | O_DIRECTORY, root);
  const bool removed = folder && ::unlinkat(folder.Get(), path->filename().c_str(), 0) == 0;
  // The listing is forgotten even when the removal fails.
  ForgetFolderListing(root / path->parent_path());
  return removed;
}

bool ReplaceFileBeneath(std::string_view winPath, std::string_view bytes, fs::perms newFileMode) {
  const auto path = ResolveBeneathForWrite(winPath);
  if (!path) {
    // Only a name that climbs above the game folder has no place to write.
    ReportNotWritten(TerminalText(winPath), kNameLeaves);
    return false;
  }
  const bool replaced = ReplaceFile(*path, bytes.data(), bytes.size(), newFileMode);
  // ReplaceFile's errno chooses the reason reported.
  if (!replaced) ReportNotWritten(path->string(), errno);
  ForgetFolderListing(path->parent_path());
  return replaced;
}

void ReportLinkOut(std::string_view what) { ReportNotWritten(what, EXDEV); }

// Codes this file sets itself get their own texts, and the rest use strerror; the name goes
// through TerminalSafe before it reaches stderr.
void ReportNotWritten(std::string_view what, int error) {
  std::string reason;
  switch (error) {
  case EXDEV: reason = "a symbolic link there leads out of the game folder"; break;
  case kNameLeaves: reason = "its name climbs out of the game folder"; break;
  case EISDIR: reason = "it is not a plain file"; break;
  case EMLINK: reason = "it has more than one link"; break;
  default: reason = std::strerror(error);
  }
  const std::string line = "vel: " + TerminalSafe(what) + " not written: " + reason + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Appends `text` to name_ in `folder`, creating the file with mode 0644; `fresh` truncates it
// first and clears reported_, so a failure is reported at most once between fresh writes.
bool TOwnLogFile::Write(std::string_view text, bool fresh, const fs::path& folder) {
  if (fresh) reported_ = false;
  // O_NONBLOCK keeps a fifo from holding the open.
  const TFileHandle file = OpenBeneath(name_, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY, folder, 0644);
  struct stat status {};
  int error = 0;
  // Each check leaves its own code: fstat's or the open's error, EISDIR for an entry that is not
  // regular, EMLINK for a file with more than one hard link, then the truncate's or the write's
  // error.
  if (!file || ::fstat(file.Get(), &status) != 0)
    error = errno;
  else if (!S_ISREG(status.st_mode))
    error = EISDIR;
  else if (status.st_nlink > 1)
    error = EMLINK;
  else if ((fresh && ::ftruncate(file.Get(), 0) != 0) || !WriteAll(file.Get(), text))
    error = errno;
  if (error == 0) return true;
  if (!reported_) ReportNotWritten(name_, error);
  reported_ = true;
  // errno is set again after reporting so the caller sees the failure's code.
  errno = error;
  return false;
}

} // namespace vel
