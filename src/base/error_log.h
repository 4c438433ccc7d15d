#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// Set by every LogError; the engine object clears it after reacting.
extern bool ErrorRaised;

// Logs "[ERROR]:" + text and raises ErrorRaised.
void LogError(std::string_view text);
// Appends a line to this run's error lines and to "ERRORLOG.txt": the first line
// since the start (or since ResetErrorLog) replaces the old file. The file is
// one of the engine's own logs (TOwnLogFile): a file it cannot write is said
// once on standard error, and the line is still kept in memory.
void WriteErrorLog(std::string_view line);
// Forgets this run's lines, so the next line starts a fresh file.
void ResetErrorLog();
// The lines logged since the start or the last ResetErrorLog.
const std::vector<std::string>& ErrorLogLines();
// The folder holding "ERRORLOG.txt" (default: the game folder, the current folder).
void SetErrorLogFolder(const std::filesystem::path& folder);
// From now on the lines are kept in memory only and "ERRORLOG.txt" is not
// written: for hosts that run scripts by the million (the fuzz targets), where
// the file would cost time and be left behind.
void KeepErrorLogInMemory();

} // namespace vel
