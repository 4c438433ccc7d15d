// Runs arbitrary text as the game's script (every script name it reaches is
// served the same text) on a headless host with the standard command set for
// a bounded number of frames, clicking every other frame, so that the
// commands' own argument parsers are reached.
#include "game_folder.h"
#include "script_host.h"

#include <string_view>

namespace {

constexpr int kFrames = 6;
// Lines per frame, fewer than a game's: a script that loops finds nothing new
// in its 2048th line that it did not in its 256th.
constexpr int32_t kLineBudget = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The script runs with the fuzzer's rights: names that climb out of the game
  // folder are not tried.
  if (text.find("..") != std::string_view::npos) return 0;
  const vel::fuzz::TInGameFolder inGameFolder;
  vel::fuzz::ServedScript().assign(text);
  vel::fuzz::TFuzzHost host;
  host.Script().Reader().LoadScript("main.s", true);
  host.Script().SetSelfFile();
  host.Script().State().LineBudget = kLineBudget;
  host.Run(kFrames, 2);
  return 0;
}
