#pragma once
#include "base/stream.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace vel {

// What a file read whole holds. Each kind has the largest size the engine
// reads of it, so a file a game folder or a player puts in its place costs at
// most that much memory and time.
enum class TWholeFileKind {
  Settings,   // name=value texts: settings, gamepad settings, message tables, layouts
  SystemData, // the system data file: system variables and the read logs
  Save,       // one save file, as large as a save of the largest screen can be
  PackIndex,  // a pack's index or directory
  GameData,   // a loose file of game data: at most a picture of the largest size
};

// The largest size in bytes of a file of `kind`.
int64_t WholeFileLimit(TWholeFileKind kind);

// All of `file` from its start in a new stream at position 0, holding its
// bytes against the data budget for as long as the stream lives; nothing when
// the file is larger than its kind's limit, when memory for it cannot be had,
// or when it cannot be read to its end. `overBudget`, when given, is set to
// whether the data budget was what refused it. Never throws.
std::unique_ptr<TMemoryStream> ReadWhole(TStream& file, TWholeFileKind kind, bool* overBudget = nullptr);
// The same for the regular file named Windows-style beneath `root` (empty:
// the current folder), opened as OpenFileBeneathForRead opens it; nothing
// also when there is no such file.
std::unique_ptr<TMemoryStream> ReadWholeFileBeneath(std::string_view winPath, TWholeFileKind kind,
                                                    const std::filesystem::path& root = {},
                                                    bool* overBudget = nullptr);

} // namespace vel
