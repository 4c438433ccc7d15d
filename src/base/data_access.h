#pragma once
#include "base/stream.h"
#include "base/whole_file.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vel {

// The one door through which game data is read: numbered packs in the game's
// "GameData\" folder, packs on optical media, then loose files. Main thread only.

// Opens "data0.pack" .. "data15.pack" (any case) in `baseDir`, or else
// "Data<n>.pack" under `discDir` on mounted optical media. True when at least
// one pack was opened; false at once when a pack's ".hash" index is broken
// (the packs opened before it stay open), with `brokenIndex`, when given, set
// to the index's name as tried ("GameData\data3.hash"; else empty). Leaves
// checksum verification off.
bool OpenPacks(std::string_view baseDir, std::string_view discDir, std::string* brokenIndex = nullptr);
// Closes every pack and empties both data folders.
void ClosePacks();
// True for 0 <= number <= 15 when a local or disc pack of that number is open.
bool PackExists(int number);
void SetVerifyChecksum(bool verify);

// The real folder of the local packs ("/.../GameData/"), empty without any.
const std::string& LocalDataDir();
// The disc folder of the disc packs (mount point + "/" + disc folder), empty without any.
const std::string& DiscDataDir();
// The real path of `relPath` on the first optical medium that has it, else empty.
std::string FindOnCDROM(std::string_view relPath);

// "/" made "\", no leading "\", "." and empty components dropped, ".." folded
// away with the folder before it (a drive never folded, so "C:\..\x" and
// ".\..\x" keep their climb); case is kept. Every spelling of one file gives
// one name, in time linear in the length.
std::string NormalizePath(std::string_view path);
// What a name is read for: a picture may also be read through an explicit
// "$$$fileimport,<path>" name, which only the hooks serve; other data never.
enum class TDataUse { Data, Picture };

// The normalised name when the file can be had (loose file, pack or the
// exists-hook), else empty. A name whose normalised form leaves the game
// folder (a drive letter, a ".." above it) is never had, nor a loose file
// reached through a symbolic link that leaves it. A "$$$fileimport," name is
// left to the exists-hook (which judges the path after the prefix), unless a
// ".." folded the prefix away.
std::string ResolveDataPath(std::string_view relPath);
// The file's bytes as a new in-memory stream at position 0, or nothing. The
// highest-numbered pack holding the name answers (local before disc), also with
// nothing when its entry fails; then the open-hook when it answers; then a loose file
// (never a ".s" script). Names are refused as ResolveDataPath refuses them,
// and a file import unless read as a picture. A file or entry larger than the
// limit of `kind` is not had. Throws EPackError when a pack cannot be read or
// when the data budget cannot hold the file.
std::unique_ptr<TMemoryStream> OpenDataStream(std::string_view relPath, TDataUse use = TDataUse::Data,
                                              TWholeFileKind kind = TWholeFileKind::GameData);
// OpenDataStream for callers that treat an unreadable file as a missing one: a
// file that cannot be read is written to the error log and gives nothing.
std::unique_ptr<TMemoryStream> OpenDataStreamLogged(std::string_view relPath, TDataUse use = TDataUse::Data,
                                                    TWholeFileKind kind = TWholeFileKind::GameData);

// Virtual names served by the engine object ("$$$saveimage" and the like).
using TExistsHook = std::function<bool(const std::string& path)>;
using TOpenHook = std::function<std::unique_ptr<TMemoryStream>(const std::string& path)>;
// Told the entry path of every pack entry that failed its checksum.
using TPackErrorHook = std::function<void(const std::string& path)>;
void SetExistsHook(TExistsHook hook);
void SetOpenHook(TOpenHook hook);
// The hooks installed now, so a new one can pass on what it does not serve.
const TExistsHook& ExistsHook();
const TOpenHook& OpenHook();
void SetPackErrorHook(TPackErrorHook hook);

} // namespace vel
