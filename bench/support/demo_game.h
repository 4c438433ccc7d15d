#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vel::bench {

// Copies the sample game as built (build/as-built/demo) into `folder`.
void CopyDemoAsBuilt(const std::filesystem::path& folder);

// The sample game's Game.dat, in Shift-JIS, with its start-up menu switched off.
std::string DemoGameDatWithoutStartupMenu();

// Starts `program` with `arguments` in the display this program has and with
// SDL's silent audio driver, its outputs thrown away; a program without a
// slash is looked up in PATH. The process, or -1 when it did not start.
pid_t StartQuietly(const std::string& program, const std::vector<std::string>& arguments);

// Starts build/vel (beside this program) on `game`, in a window of the
// display this program has and with SDL's silent audio driver, its outputs
// thrown away; the process, or -1 when it did not start.
pid_t StartWindowedVel(const std::filesystem::path& game);

} // namespace vel::bench
