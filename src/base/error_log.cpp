#include "base/error_log.h"

#include "base/stream.h"
#include "platform/confined_open.h"

#include <fcntl.h>

#include <cerrno>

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
  const int mode = lines.size() == 1 ? O_TRUNC : O_APPEND;
  TFileHandle file = OpenBeneath("ERRORLOG.txt", O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | mode, folder, 0644);
  if (!file) {
    // Said once for each log the file would have held, not for every line.
    if (errno == EXDEV && lines.size() == 1) ReportLinkOut("ERRORLOG.txt");
    return;
  }
  const std::string text = std::string(line) + "\r\n";
  TFileStream(std::move(file)).Write(text.data(), text.size());
}

void ResetErrorLog() { lines.clear(); }

const std::vector<std::string>& ErrorLogLines() { return lines; }

void SetErrorLogFolder(const std::filesystem::path& path) { folder = path; }

} // namespace vel
