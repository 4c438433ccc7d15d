// Loads arbitrary bytes as the game state of a save file into the engine
// object itself: its own image, message window, button, scroll bar, cursor
// and graphic records, its hot keys and its sound manager read their parts
// (the game-state targets read stand-ins). Then runs two frames with a click;
// a state that loads must save and load again.
#include "engine_host.h"
#include "game_folder.h"
#include "state_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vel::fuzz::TInGameFolder inGameFolder;
  vel::fuzz::TFuzzEngine& host = vel::fuzz::TFuzzEngine::Instance();
  host.Reset();
  vel::TVelScript& script = host.Engine().GameScript();
  vel::fuzz::LoadStateRunAndReload(host, script, data, size);
  return 0;
}
