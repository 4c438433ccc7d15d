#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

constexpr std::string_view kExtendWords[] = {"i", "s"};

TCommandWords ExtendCommandWords() { return kExtendWords; }

// The hooks of the embedding engine, on the host script while the use-host
// flag is set. Either command stops this frame's lines and the next frame's.
bool DoExtendCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kExtendWords, code)) return false;
  TVelScript& owner = script.OwnerScript();
  switch (code) {
  case CommandCodeOf("i"):
    if (owner.OwnerHooks().Reset) owner.OwnerHooks().Reset();
    break;
  case CommandCodeOf("s"):
    owner.SetRequestLabel(EvalText(script, ArgumentItem(arguments, 1)));
    if (owner.OwnerHooks().Extension) owner.OwnerHooks().Extension(owner);
    break;
  default:
    return false;
  }
  script.PauseLines();
  return true;
}

// The network kind defines no command: it takes every one and does nothing.
bool DoTcpCommand(TVelScript&, int32_t, TArgumentList&, TVelObjectDataCustom&) { return true; }

} // namespace vel
