#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// What a headless run prints on standard error when its scripts stopped on an
// error: the error log's first line and the position line logged after it
// (file, label, line and column), each after "vel: ", as TerminalText gives
// them. Empty for an empty log.
std::string ScriptErrorReport(const std::vector<std::string>& logLines);

} // namespace vel
