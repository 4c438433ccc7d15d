#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

// The screen effect object: the colour the frame is cleared to. The main
// form takes the colour over at the script's next update.
bool DoEffectCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  TScriptGraphic& graphic = script.Graphic();
  switch (code) {
  case CommandCodeOf("bg"):
    graphic.SetBackgroundColor(static_cast<uint32_t>(EvalInt(script, ArgumentItem(arguments, 1))));
    return true;
  case CommandCodeOf("?bg"):
    ClearResults(script);
    SetResultInt(script, 0, static_cast<int32_t>(graphic.BackgroundColor()));
    return true;
  default:
    return false;
  }
}

} // namespace vel
