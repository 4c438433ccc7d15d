/*
 * Turns script failures into text: ScriptErrorReport picks the lines a headless run prints from
 * the error log, and LogException files an escaped exception into that log, falling back to
 * standard error.
 */
#include "shell/program_error_report.h"

#include "base/error_log.h"
#include "base/sjis_text.h"
#include "platform/sjis.h"
#include "platform/terminal_text.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace vel {

std::string ScriptErrorReport(const std::vector<std::string>& logLines) {
  if (logLines.empty()) return {};
  std::string report = "vel: " + TerminalText(logLines.front()) + "\n";
  const std::string& positionTag = Sjis("[位置]:");
  // The search starts after the first line, and only the first line after it that starts with
  // positionTag is printed.
  const auto position = std::find_if(logLines.begin() + 1, logLines.end(),
                                     [&](const std::string& line) { return line.starts_with(positionTag); });
  if (position != logLines.end()) report += "vel: " + TerminalText(*position) + "\n";
  return report;
}

void LogException(std::exception_ptr error) noexcept {
  try {
    try {
      std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
      LogError("out of memory");
    } catch (const std::length_error&) {
      // A size beyond what a container can hold at all.
      LogError("out of memory");
    } catch (const std::exception& failure) {
      LogError(failure.what());
    } catch (...) {
      LogError("unexpected error");
    }
  } catch (...) {
    // Set directly because the LogError call did not complete; TProgramLoop::NoteError reads this
    // flag to stop the scripts.
    ErrorRaised = true;
    std::fputs("vel: an error stopped the scripts, and the error log could not take it\n", stderr);
  }
}

} // namespace vel
