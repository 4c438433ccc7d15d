#include "base/error_log.h"

#include <fstream>

namespace vel {

bool ErrorRaised = false;

namespace {
std::vector<std::string> lines;
std::filesystem::path folder;
} // namespace

void LogError(std::string_view text) {
  ErrorRaised = true;
  WriteErrorLog("[ERROR]:" + std::string(text));
}

void WriteErrorLog(std::string_view line) {
  lines.emplace_back(line);
  const auto mode = std::ios::binary | (lines.size() == 1 ? std::ios::trunc : std::ios::app);
  std::ofstream out(folder / "ERRORLOG.txt", mode);
  out << line << "\r\n";
}

void ResetErrorLog() { lines.clear(); }

const std::vector<std::string>& ErrorLogLines() { return lines; }

void SetErrorLogFolder(const std::filesystem::path& path) { folder = path; }

} // namespace vel
