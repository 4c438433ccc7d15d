#pragma once
#include "base/stream.h"

#include <memory>
#include <string>
#include <string_view>

namespace vel {

// The folder of save files and the system data file, beside the game. Paths
// here are Windows-style and relative to the game folder (the current folder);
// their components are found without regard to case.
inline constexpr std::string_view kSaveFolder = "SaveData\\";
inline constexpr std::string_view kSelectSaveFileName = "SelectSaveData.svd";

// "SaveData\" + name.
std::string SaveFilePath(std::string_view name);

// Every name here must stay inside the folder it is taken from (see
// StaysInsideFolder); one that would leave it is refused as a missing file.
// Every open stays beneath the game folder (confined_open.h): a file or
// folder reached through a link that leads out is missing for reading, and
// writing it fails with one line on standard error.

// True when the folder exists or could be made, with its parents; also, said
// on standard error, when it is a link leading out of the game folder, which
// then reads as empty and takes no saves.
bool SaveDirectoryReady(std::string_view path);

// Writes all of `content` to the file: first under a temporary name beside it,
// pushed to the disk, then renamed over the old file. False when any step
// failed; the old file is then left as it was.
bool ReplaceFileContents(std::string_view fileName, const TMemoryStream& content);

// A save file name that names a file inside the save folder.
bool SaveNameAllowed(std::string_view name);
// The file "SaveData\" + name exists.
bool SaveFileExists(std::string_view name);
// Deletes the file "SaveData\" + name; false when it is missing or stays.
bool DeleteSaveFile(std::string_view name);

// Whether the selection save exists, tested on the disk only now and then:
// every call counts, and the file is looked at again when asked to (force) or
// on the 40th call since the last look; other calls answer the last result.
class TSelectSaveCache {
public:
  static constexpr int kCallsPerTest = 40;

  bool SelectSaveExists(bool force);

private:
  int calls_ = 0;
  bool exists_ = false;
};

} // namespace vel
