#pragma once
#include "base/stream.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vel {

// The one door through which game data is read: numbered packs in the game's
// "GameData\" folder, packs on optical media, then loose files.

bool OpenPacks(std::string_view baseDir, std::string_view discDir);
void ClosePacks();
bool PackExists(int number);
void SetVerifyChecksum(bool verify);

std::string NormalizePath(std::string_view path);
// The normalised name when the file can be had, else empty.
std::string ResolveDataPath(std::string_view relPath);
// The file's bytes as a new in-memory stream, or nothing.
std::unique_ptr<TMemoryStream> OpenDataStream(std::string_view relPath);

// Virtual names served by the engine object ("$$$saveimage" and the like).
using TExistsHook = std::function<bool(const std::string& path)>;
using TOpenHook = std::function<std::unique_ptr<TMemoryStream>(const std::string& path)>;
using TPackErrorHook = std::function<void(const std::string& path)>;
void SetExistsHook(TExistsHook hook);
void SetOpenHook(TOpenHook hook);
void SetPackErrorHook(TPackErrorHook hook);

} // namespace vel
