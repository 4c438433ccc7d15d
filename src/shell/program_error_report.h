#pragma once
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// What a headless run prints on standard error when its scripts stopped on an
// error: the error log's first line and the position line logged after it
// (file, label, line and column), each after "vel: ", as TerminalText gives
// them. Empty for an empty log.
std::string ScriptErrorReport(const std::vector<std::string>& logLines);

// Logs an exception that reached the top of a frame or of the program as a
// script error, which stops the scripts: its own message, "out of memory" for
// an allocation that failed, "unexpected error" for one that carries no
// message. Never throws: when even the log fails, the scripts still stop and
// standard error says why.
void LogException(std::exception_ptr error) noexcept;

} // namespace vel
