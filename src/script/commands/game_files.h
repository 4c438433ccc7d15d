#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// Where a script may write a file: a plain relative name inside the game
// folder (no leading separator, drive, ".." or trailing separator); nothing
// for any other name.
std::optional<std::filesystem::path> ScriptWritablePath(std::string_view name);
// Writes the bytes to a file a script names, through the safe replacement;
// false for a name outside the game folder or a failed write.
bool WriteScriptFile(std::string_view name, std::string_view bytes);
// A text read as a 64-bit decimal number and cut to its low 32 bits; 0 when
// it is not a number.
int32_t DecimalLow32(std::string_view text);

} // namespace vel
