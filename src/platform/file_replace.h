#pragma once
#include <cstddef>
#include <filesystem>

namespace vel {

// Replaces the file at `path` with `size` bytes safely: they are written beside
// it under a temporary name, pushed to the disk and renamed over it, so the old
// file stays whole when any step fails. A symbolic link is written through: the
// file it leads to is replaced and the link kept. The new file keeps the
// permissions of the one it replaces; a file made anew gets `newFileMode`.
// False on failure (no temporary is left).
bool ReplaceFile(const std::filesystem::path& path, const void* bytes, size_t size,
                 std::filesystem::perms newFileMode = std::filesystem::perms(0644));

} // namespace vel
