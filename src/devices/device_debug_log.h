#pragma once
#include "platform/confined_open.h"

#include <string>
#include <string_view>

namespace vel {

// A device component's debug log in the game folder ("ksgx.debug",
// "ksax.debug", "ksix.debug"): lines "debug#nnnnn ... message", numbered from
// 1, the first line of a run starting the file afresh. Written as the engine's
// own log file (TOwnLogFile). The caller serialises the writes.
class TDeviceDebugLog {
public:
  explicit TDeviceDebugLog(std::string fileName) : file_(std::move(fileName)) {}
  void Write(std::string_view message);
  // The next line starts the file afresh and the numbering from 1.
  void Restart() { lines_ = 0; }

private:
  TOwnLogFile file_;
  int lines_ = 0; // lines of this run written so far
};

} // namespace vel
