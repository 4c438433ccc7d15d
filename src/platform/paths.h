#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// Windows-style relative paths ("GameData\System\config.txt") on a case-sensitive
// file system. "\" and "/" both separate components; each component is matched
// without regard to ASCII case against the names really in its folder, trying a
// Shift-JIS component both converted to UTF-8 and as raw bytes. Folder listings
// are cached and re-read when a folder's modification time changes.

// The real path of an existing file or folder, relative paths taken from `base`
// (empty: the current folder). Nothing when a component does not exist.
std::optional<std::filesystem::path> ResolvePath(std::string_view winPath,
                                                 const std::filesystem::path& base = {});

// The path at which to create `winPath`: existing components resolve as above; the
// first missing one and all after it are used as written (UTF-8 converted from
// Shift-JIS where possible). Nothing when an existing component is not a folder.
std::optional<std::filesystem::path> ResolvePathForWrite(std::string_view winPath,
                                                         const std::filesystem::path& base = {});

// The same two beneath a root folder (empty: the current folder), as paths
// relative to it for OpenBeneath (confined_open.h); nothing for a name that
// leaves the root as text (StaysInsideFolder). For writing, the components
// before a missing one are not tested for being folders: the open does that. Folders are listed through
// confined opens, so none reached through a link that leaves the root is read.
std::optional<std::filesystem::path> ResolveBeneath(std::string_view winPath, const std::filesystem::path& root = {});
std::optional<std::filesystem::path> ResolveBeneathForWrite(std::string_view winPath,
                                                            const std::filesystem::path& root = {});

// True when `winPath`, read component by component from the folder it is taken
// from, stays inside that folder: no leading separator, no drive letter (no ":"
// at all) and no ".." that climbs above the start. "a\..\b" stays inside.
bool StaysInsideFolder(std::string_view winPath);

// The folder part of `winPath`, without its last separator ("" for a bare
// name); the second byte of a Shift-JIS character is never a separator.
std::string_view FolderPart(std::string_view winPath);

// Drops the cached listing of a folder after the engine created or deleted
// something in it; an empty path drops every listing.
void ForgetFolderListing(const std::filesystem::path& folder = {});

// ASCII-only lower-casing used for every name match of the layer.
std::string AsciiLower(std::string_view text);

} // namespace vel
