/*
 * Loads a name=value text file found through the data search into a line list and answers lookups
 * by line. Its save record holds only the resolved file name, so loading a record reads the file
 * again from disk.
 */
#include "objects/file_io_lib.h"

#include "base/data_access.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "platform/paths.h"

namespace vel {

bool TFileIOLib::LoadFile(std::string_view name, bool* overBudget) {
  // Reset first, so a false result means the name was refused or not found unless the line load
  // below sets it.
  if (overBudget) *overBudget = false;
  // Only names inside the game folder: a saved record may name anything.
  if (!StaysInsideFolder(name)) return false;
  const std::string resolved = ResolveDataPath(name);
  if (resolved.empty()) return false;
  const auto stream = OpenDataStreamLogged(resolved);
  if (!stream) return false;
  // When the lines do not fit, lines_ and fileName_ keep their earlier contents.
  if (!lines_.LoadFromStream(stream.get())) {
    if (overBudget) *overBudget = true;
    return false;
  }
  fileName_ = resolved;
  return true;
}

std::string TFileIOLib::GetLine(int64_t index) const {
  if (index < 0 || index >= Count()) return {};
  return lines_.Lines()[static_cast<size_t>(index)];
}

void TFileIOLib::Clear() {
  lines_.Clear();
  fileName_.clear();
}

bool TFileIOLib::SaveToStream(TStream& stream) {
  try {
    WriteStreamString(&stream, fileName_);
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool TFileIOLib::LoadFromStream(TStream& stream) {
  std::string name;
  if (!ReadStreamString(&stream, name)) return false;
  // Cleared before reloading, and LoadFile's result is ignored, so a name that no longer resolves
  // leaves the object empty rather than holding old lines.
  Clear();
  if (!name.empty()) LoadFile(name);
  return true;
}

} // namespace vel
