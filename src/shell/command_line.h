#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace vel {

// How the program was asked to run: `vel [options] GAMEFOLDER`.
struct TRunOptions {
  std::filesystem::path gameFolder = "."; // the folder the game runs in
  bool headless = false;                  // off-screen, silent, on the virtual clock
  int64_t frames = 0;                     // stop after this many frames; 0 runs until closed
  std::filesystem::path png;              // the last frame, written at the end
  std::filesystem::path frameHashes;      // one line per frame: number and back-buffer hash
  std::filesystem::path input;            // input events replayed at given frames
  std::filesystem::path wav;              // the mixed sound (headless)
  bool allowPlugIns = false;              // the game's plug-in libraries may be loaded
  bool help = false;                      // print the usage and run nothing
};

// The options, or nothing with `error` saying what was wrong. `--help` anywhere
// asks for the usage alone, whatever else is given.
std::optional<TRunOptions> ParseCommandLine(int argc, const char* const* argv, std::string& error);

extern const char* const kUsage;

} // namespace vel
