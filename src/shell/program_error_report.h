#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// What a headless run prints on standard error when its scripts stopped on an
// error: the error log's first line and the position line logged after it
// (file, label, line and column), each after "vel: ", in UTF-8. Empty for an
// empty log.
std::string ScriptErrorReport(const std::vector<std::string>& logLines);

// Shift-JIS text as UTF-8 for a terminal; a character that does not convert
// becomes U+FFFD.
std::string TerminalText(std::string_view sjis);

} // namespace vel
