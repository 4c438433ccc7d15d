#pragma once
#include "base/stream.h"
#include "objects/screens/vel_fileselect_text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// "QuickSaveData" + slot + ".svd", a bare name in the save folder.
std::string QuickSlotFileName(int32_t slot);

// The header of "SaveData\" + name as a slot shows it; none when the file is
// missing or does not read with the game's CodeKey. A save date that is not
// a finite number counts as 0.
std::optional<TSaveSlotHeader> ReadSaveSlotHeader(std::string_view name);

// The quick slot the next quick save writes (a bare name): the first missing
// slot, else the readable slot with the oldest save date (the lowest number
// among equal dates); empty when no slot qualifies (no slots, or every slot
// present but unreadable).
std::string GetQuickSaveFileName();

// Writes the whole content over a file (a path relative to the game folder),
// through the safe replacement unless a test says otherwise.
using TSaveFileWriter = std::function<bool(std::string_view path, const TMemoryStream& content)>;

// Swaps the contents of two save files (bare names; nothing when equal). Each
// new content is written through the writer; no content is ever held only in
// memory: when both exist the first is first copied beside itself, and a
// failed second write puts the first back. A name is deleted only when its
// counterpart was missing and the other write succeeded. Failures show
// "WriteSaveFileError" or "DeleteSaveFileError", then "SwapSaveFileError";
// false then.
bool SwapSaveFiles(std::string_view first, std::string_view second, const TSaveFileWriter& writer = {});

} // namespace vel
