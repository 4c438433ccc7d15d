/*
 * Turns a script's file name into a path for writing beneath the game folder, writes script files
 * only through that check, and reads decimal text as a 32-bit value. WriteScriptFile uses
 * ScriptWritablePath, then drops the cached listing of the target folder after every write
 * attempt.
 */
#include "script/commands/game_files.h"

#include "base/number_text.h"
#include "base/sjis_text.h"
#include "platform/file_replace.h"
#include "platform/paths.h"

namespace vel {

std::optional<std::filesystem::path> ScriptWritablePath(std::string_view name) {
  if (name.empty() || !StaysInsideFolder(name)) return std::nullopt;
  // No ".." at all, even one that stays inside, and a name that ends in a file.
  size_t start = 0;
  // The step moves by SJIS character size, so a trail byte equal to '\\' or '/' is not taken as a
  // separator. The extra pass at i == size closes the last part.
  for (size_t i = 0; i <= name.size(); i += i < name.size() ? SJISCharSize(name, i) : 1) {
    if (i == name.size() || name[i] == '\\' || name[i] == '/') {
      const std::string_view part = name.substr(start, i - start);
      if (part == ".." || (i == name.size() && part.empty())) return std::nullopt;
      start = i + 1;
    }
  }
  return ResolveBeneathForWrite(name);
}

bool WriteScriptFile(std::string_view name, std::string_view bytes) {
  const auto path = ScriptWritablePath(name);
  if (!path) return false;
  const bool written = ReplaceFile(*path, bytes.data(), bytes.size());
  ForgetFolderListing(path->parent_path());
  return written;
}

int32_t DecimalLow32(std::string_view text) {
  // Only the low 32 bits are kept: 4294967297 becomes 1.
  return static_cast<int32_t>(static_cast<uint32_t>(StrToInt64Def(text, 0)));
}

} // namespace vel
