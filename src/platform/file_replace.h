#pragma once
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace vel {

// Replaces the file at `path`, a real path relative to `root` (empty: the
// current folder) as ResolveBeneathForWrite gives it, with `size` bytes safely:
// they are written beside it under a temporary name that only this function
// makes (".<file>.vel-tmp-" and six letters and digits), pushed to the disk and
// renamed over it, so the old file stays whole when any step fails. Every step
// stays beneath `root` (confined_open.h): a symbolic link whose target stays
// beneath it is followed, and the file it leads to is replaced with the link
// kept; one that leaves makes the call fail with errno EXDEV, writing nothing.
// The first replacement of a run in a folder removes the temporaries there
// left by replacements that never ended (a run killed between write and
// rename); no other name is ever removed. The new file keeps the permissions of the one it replaces; a file
// made anew gets `newFileMode`. False on failure (no temporary is left); errno
// EISDIR when the name is a folder or any other file that is not a plain one.
bool ReplaceFile(const std::filesystem::path& path, const void* bytes, size_t size,
                 std::filesystem::perms newFileMode = std::filesystem::perms(0644),
                 const std::filesystem::path& root = {});

} // namespace vel
