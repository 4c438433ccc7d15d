#pragma once
#include <filesystem>
#include <string>

namespace vel::bench {

// Copies the sample game as built (build/as-built/demo) into `folder`.
void CopyDemoAsBuilt(const std::filesystem::path& folder);

// The sample game's Game.dat, in Shift-JIS, with its start-up menu switched off.
std::string DemoGameDatWithoutStartupMenu();

} // namespace vel::bench
