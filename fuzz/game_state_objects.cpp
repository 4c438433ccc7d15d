// Loads arbitrary bytes as the game state of a save file on a host with the
// standard command set, a backlog and objects of every kind, so that the
// backlog record and the object records inside the variables are read; then
// runs two frames. A state that loads must save and load again.
#include "base/system_data.h"
#include "game_folder.h"
#include "platform/sjis.h"
#include "state_round_trip.h"
#include "script_host.h"
#include "stand_in_objects.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vel::fuzz::TInGameFolder inGameFolder;
  vel::fuzz::ServedScript() = vel::Sjis(vel::fuzz::kStateGameScript);
  vel::fuzz::TFuzzHost host(vel::fuzz::StandInFactories());
  vel::TVelScript& script = host.Script();
  vel::fuzz::LoadStateRunAndReload(host, script, data, size);
  return 0;
}
