#pragma once
#include <string_view>

namespace vel {

// Says why a start ends before its game runs (`why`: one line, UTF-8): on
// standard error and, for a start with a window, in a message box too, so that
// a player's second double-click on a running game does not pass unseen.
void ReportStartRefused(std::string_view why, bool windowed);

} // namespace vel
