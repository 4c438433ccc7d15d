/*
 * Keeps this run's error lines in memory and, unless kept in memory only, also writes each line to
 * the engine's own log file in the chosen folder.
 */
#include "base/error_log.h"

#include "platform/confined_open.h"

namespace vel {

bool ErrorRaised = false;

namespace {
std::vector<std::string> lines;
std::filesystem::path folder;
TOwnLogFile file("ERRORLOG.txt");
bool inMemoryOnly = false;
} // namespace

void LogError(std::string_view text) {
  ErrorRaised = true;
  WriteErrorLog("[ERROR]:" + std::string(text));
}

void WriteErrorLog(std::string_view line) {
  lines.emplace_back(line);
  // Only the first line since the start or a reset has size 1, so only it starts the file anew.
  if (!inMemoryOnly) file.Write(std::string(line) + "\r\n", lines.size() == 1, folder);
}

void ResetErrorLog() { lines.clear(); }

const std::vector<std::string>& ErrorLogLines() { return lines; }

void SetErrorLogFolder(const std::filesystem::path& path) { folder = path; }

void KeepErrorLogInMemory() { inMemoryOnly = true; }

} // namespace vel
