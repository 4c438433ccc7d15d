/*
 * Runs the system-data words on the owner script: "i" clears its system variable space, and "l"
 * and "s" load or save its system data under a file name that must be plain. A rejected name is
 * logged, and the word still counts as handled.
 */
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

constexpr std::string_view kSystemDataWords[] = {"i", "l", "s"};

TCommandWords SystemDataCommandWords() { return kSystemDataWords; }

bool DoSystemDataCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kSystemDataWords, code)) return false;
  TVelScript& target = script.OwnerScript();
  switch (code) {
  case CommandCodeOf("i"):
    target.Calculation().GetSystemSpace().Clear();
    return true;
  case CommandCodeOf("l"):
  case CommandCodeOf("s"): {
    const std::string name = EvalText(script, ArgumentItem(arguments, 1));
    if (!IsPlainFileName(name)) LogScriptError("システムデータファイル名が不正です：", name);
    else if (code == CommandCodeOf("l")) target.LoadSystemData(name);
    else target.SaveSystemData(name);
    return true;
  }
  default:
    return false;
  }
}

} // namespace vel
