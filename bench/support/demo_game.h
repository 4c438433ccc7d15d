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

// A copy of the sample game as built in a temporary folder, removed with the
// object; its start-up menu is switched off by a second pack unless wanted.
struct TDemoFolder {
  std::filesystem::path dir;
  explicit TDemoFolder(bool withStartupMenu);
  ~TDemoFolder();
  TDemoFolder(const TDemoFolder&) = delete;
  TDemoFolder& operator=(const TDemoFolder&) = delete;
};

// Starts `program` with `arguments` in the display this program has and with
// SDL's silent audio driver, or with its disk driver writing what it plays to
// `soundFile` when one is given; its outputs are thrown away. A program
// without a slash is looked up in PATH. The process, or -1 when it did not start.
pid_t StartQuietly(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& soundFile = {});

// Starts build/vel (beside this program) on `game`, in a window of the
// display this program has, as StartQuietly does.
pid_t StartWindowedVel(const std::filesystem::path& game, const std::filesystem::path& soundFile = {});

// Whether the process has ended, leaving it to be waited for.
bool ProcessEnded(pid_t pid);

// Ends a program as by its window's close box; one stuck (a failure's
// message box waiting for a click) is killed. Whether it ended by itself with
// status 0.
bool EndProgram(pid_t pid);

} // namespace vel::bench
