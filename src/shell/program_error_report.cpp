#include "shell/program_error_report.h"

#include "platform/sjis.h"
#include "platform/terminal_text.h"

#include <algorithm>

namespace vel {

std::string ScriptErrorReport(const std::vector<std::string>& logLines) {
  if (logLines.empty()) return {};
  std::string report = "vel: " + TerminalText(logLines.front()) + "\n";
  const std::string& positionTag = Sjis("[位置]:");
  const auto position = std::find_if(logLines.begin() + 1, logLines.end(),
                                     [&](const std::string& line) { return line.starts_with(positionTag); });
  if (position != logLines.end()) report += "vel: " + TerminalText(*position) + "\n";
  return report;
}

} // namespace vel
