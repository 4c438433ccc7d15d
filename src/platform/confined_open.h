#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

// Opens that stay beneath a folder (the game folder, or another root such as
// an optical medium). Each open resolves its whole path in one step beneath
// the root's descriptor, so there is no check by name followed by a second
// open: a symbolic link on the way is followed only while its target stays
// beneath the root, and an open that would leave it fails with errno EXDEV.

// An owned file descriptor, closed when the handle goes away.
class TFileHandle {
public:
  TFileHandle() = default;
  explicit TFileHandle(int fd) : fd_(fd) {}
  ~TFileHandle();
  TFileHandle(TFileHandle&& other) noexcept : fd_(other.Release()) {}
  TFileHandle& operator=(TFileHandle&& other) noexcept;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  int Get() const { return fd_; }
  // Hands the descriptor over; the handle is then empty.
  int Release();
  explicit operator bool() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// Opens `path`, a relative real path beneath `root` (empty: the current
// folder), with open(2)'s `flags` (`mode` when creating). An empty path or "."
// is the root itself. An absolute path, a ".." above the root or a link whose
// target leaves it fails with EXDEV.
TFileHandle OpenBeneath(const std::filesystem::path& path, int flags, const std::filesystem::path& root = {},
                        mode_t mode = 0);
// The folder that holds what `path` (as for OpenBeneath) names, every link on
// the way and in its last component followed while it stays beneath `root`
// (at most 40 links); `name` is the last component's name in that folder,
// where there may be no such file yet. EXDEV when the path or a link leaves
// the root, EISDIR when the path ends at "." or "..".
TFileHandle OpenFolderOfBeneath(const std::filesystem::path& path, std::string& name,
                                const std::filesystem::path& root = {});
// Whether OpenBeneath may ask the kernel (openat2) before walking the path
// component by component itself, as it does where the kernel cannot; tests
// switch the kernel off to run the walk. On by default.
void UseKernelResolve(bool use);

// Writes all of `bytes` to `fd`, going on after short writes; false (errno
// set) when the file takes no more.
bool WriteAll(int fd, std::string_view bytes);

// The functions below take Windows-style names ("SaveData\a.svd"), matched
// case-insensitively as ResolveBeneath matches them.

enum class TEntryKind { Missing, File, Folder, Other };
// What the name leads to beneath `root`; Missing also for a link that leaves it.
TEntryKind EntryKindBeneath(std::string_view winPath, const std::filesystem::path& root = {});
// The regular file opened for reading (never blocking on a fifo), or an empty
// handle when there is none beneath `root`.
TFileHandle OpenFileBeneath(std::string_view winPath, const std::filesystem::path& root = {});
// Makes the folder and its missing parents; true when it is there afterwards.
bool MakeFoldersBeneath(std::string_view winPath, const std::filesystem::path& root = {});
// Deletes the regular file (a link to one: the link); false when there is none.
bool RemoveFileBeneath(std::string_view winPath, const std::filesystem::path& root = {});
// Replaces the engine's own file with `bytes` by the safe replacement
// (ReplaceFile, a file made anew getting `newFileMode`); a link there that
// leads out is refused and named on standard error. False when the file was
// not written.
bool ReplaceFileBeneath(std::string_view winPath, std::string_view bytes,
                        std::filesystem::perms newFileMode = std::filesystem::perms(0644));

// One line on standard error: the engine did not write its own file `what`
// because a link there leads out of the game folder.
void ReportLinkOut(std::string_view what);
// Passed to ReportNotWritten for a name that climbs above the game folder.
inline constexpr int kNameLeaves = -1;
// One line on standard error: the engine did not write its own file `what`,
// and why (`error`, an errno value or kNameLeaves; EXDEV as ReportLinkOut says it).
void ReportNotWritten(std::string_view what, int error);

// One of the engine's own log files, written in place a line at a time
// (ERRORLOG.txt, the devices' debug logs). It is opened beneath its folder as
// every other file, never blocking on a fifo, and only a plain file with one
// link is written: a hard link to a file elsewhere on the disk is refused as a
// symbolic link that leads out is.
class TOwnLogFile {
public:
  explicit TOwnLogFile(std::string name) : name_(std::move(name)) {}
  // Appends `text`, or writes it in place of what the file held when `fresh`.
  // False when it was not written; the first failure since the last fresh
  // write is said on standard error (ReportNotWritten), the others are not.
  bool Write(std::string_view text, bool fresh, const std::filesystem::path& folder = {});

private:
  std::string name_;
  bool reported_ = false; // a failure since the last fresh write has been said
};

} // namespace vel
