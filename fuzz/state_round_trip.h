#pragma once
// Loads fuzz bytes as the game state of a save file into a script, runs two
// frames with a click on the host, and requires a state that loaded to save
// and load again.
#include "base/stream.h"
#include "base/system_data.h"
#include "script/interpreter/vel_script.h"
#include "script/saves/save_data.h"

#include <cstdint>
#include <cstdlib>

namespace vel::fuzz {

template <class Host>
void LoadStateRunAndReload(Host& host, TVelScript& script, const uint8_t* data, size_t size) {
  TMemoryStream state(data, size);
  TVelSaveData save(SystemConfig.CodeKey);
  save.SetHeader("", "", "", "", "");
  save.SetData(state);
  save.SaveToFile("SaveData\\fuzz.svd", false, false);
  if (!script.LoadGame("fuzz.svd")) return;
  host.Run(2, 2);
  if (!script.SaveGame("again.svd", false) || !script.LoadGame("again.svd")) std::abort();
}

} // namespace vel::fuzz
