// Loads arbitrary bytes as the game state of a save file into the engine
// object itself: its own image, message window, button, scroll bar, cursor
// and graphic records, its hot keys and its sound manager read their parts
// (the game-state targets read stand-ins). Then runs two frames with a click;
// a state that loads must save and load again.
#include "engine_host.h"
#include "game_folder.h"
#include "script/saves/save_data.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vel::fuzz::TInGameFolder inGameFolder;
  vel::fuzz::TFuzzEngine& host = vel::fuzz::TFuzzEngine::Instance();
  host.Reset();
  vel::TVelScript& script = host.Engine().GameScript();

  vel::TMemoryStream state(data, size);
  vel::TVelSaveData save(vel::SystemConfig.CodeKey);
  save.SetHeader("", "", "", "", "");
  save.SetData(state);
  save.SaveToFile("SaveData\\fuzz.svd", false, false);
  if (!script.LoadGame("fuzz.svd")) return 0;
  host.Run(2, 2);
  if (!script.SaveGame("again.svd", false) || !script.LoadGame("again.svd")) std::abort();
  return 0;
}
