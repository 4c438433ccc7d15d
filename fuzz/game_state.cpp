// Loads arbitrary bytes as the system variables of "SystemData.dat" and as the
// game state of a save file into a fresh interpreter, then runs two frames.
// Both files are built sound around the bytes (checksum, header, compression
// and scrambling in place), so that the parsers behind them are reached. The
// scripts of the seeds' game are served.
#include "base/error_log.h"
#include "base/system_data.h"
#include "game_folder.h"
#include "objects/text_objects.h"
#include "platform/sjis.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"
#include "script/saves/system_data_file.h"
#include "script/interpreter/vel_script.h"
#include "script_host.h"

#include <string>

namespace {

vel::TScriptCommandSet Commands() {
  vel::TScriptCommandSet commands;
  commands.CreateObjectByKind = [](vel::TVelScript&, std::string_view kind,
                                   std::string_view name) -> std::unique_ptr<vel::TVelObjectDataCustom> {
    if (kind != "list") return nullptr;
    return std::make_unique<vel::TVelObjectDataStringList>(std::string(name));
  };
  return commands;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const vel::fuzz::TInGameFolder inGameFolder;
  vel::fuzz::ServeScripts();
  vel::fuzz::ServedScript() = vel::Sjis(vel::fuzz::kStateGameScript);
  const size_t split = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
  const uint8_t* space = data + 2;
  const uint8_t* state = space + split;
  const size_t stateSize = size - 2 - split;

  vel::TLabelLog noFiles, noLines;
  vel::SaveSystemDataFile(
      vel::kSystemDataFileName, vel::SystemConfig.CodeKey,
      [&](vel::TStream& stream) {
        stream.WriteBuffer(space, split);
        return true;
      },
      noFiles, noLines);

  vel::TMemoryStream gameState(state, stateSize);
  vel::TVelSaveData save(vel::SystemConfig.CodeKey);
  save.SetHeader("", "", "", "", "");
  save.SetData(gameState);
  save.SaveToFile("SaveData\\fuzz.svd", true, true);

  {
    vel::TVelScript script;
    script.Commands() = Commands();
    if (script.Initialize({})) {
      script.LoadGame("fuzz.svd");
      script.Update(16, true);
      script.Update(16, true);
    }
  }
  vel::ErrorRaised = false;
  vel::ResetErrorLog();
  return 0;
}
