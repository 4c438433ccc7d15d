#pragma once
#include "shell/command_line.h"

namespace vel {

// Runs the game of the options to its end: one instance per game folder (a
// second start on the same folder ends at once, writing nothing, and says so
// on standard error and, with a window, in a message box), the game folder
// made the current folder, the real or the headless backends, the main loop
// and the headless outputs. The program's exit code: 0 after a normal end, 1
// after a start-up failure (the game already running included), 2 for
// unusable options, 3 for a headless run whose scripts stopped on an error.
int RunProgram(const TRunOptions& options);

} // namespace vel
