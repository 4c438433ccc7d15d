#pragma once
#include <sys/types.h>

#include <filesystem>

namespace vel::bench {

// The peer the window benchmarks run beside: Debian's ONScripter on a game of
// one script that shows a line of text, waits for a click, then writes a
// second line and waits again.
struct TPeerGame {
  std::filesystem::path dir;
  TPeerGame();
  ~TPeerGame();
  TPeerGame(const TPeerGame&) = delete;
  TPeerGame& operator=(const TPeerGame&) = delete;
};

// Whether the peer and the font it reads are installed (Debian's onscripter
// and fonts-ipafont-gothic).
bool PeerInstalled();

// Starts the peer on `game` in a window of this program's display, with SDL's
// silent audio driver; the process, or -1 when it did not start. SDL 1.2
// now and then fails to open a busy X server and the peer ends at once.
pid_t StartPeer(const TPeerGame& game);

} // namespace vel::bench
