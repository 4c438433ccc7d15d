/*
 * Runs the hot-key words against the owner script's system key list, which must be a
 * TVelSystemKey.
 */
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"
#include "script/interpreter/system_keys.h"

namespace vel {

constexpr std::string_view kSystemKeyWords[] = {"a", "d", "i", "lk", "?lk"};

TCommandWords SystemKeyCommandWords() { return kSystemKeyWords; }

// The hot keys of the host script while the use-host flag is set, else the script's own.
bool DoSystemKeyCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  auto* keys = dynamic_cast<TVelSystemKey*>(&script.OwnerScript().SystemKeys());
  // A missing list is logged and reported as handled for any word, because this check comes before
  // the word list is consulted.
  if (!keys) {
    LogScriptError("hot-key command without a hot-key list: ", object.Name());
    return true;
  }
  if (!KnowsCommand(kSystemKeyWords, code)) return false;
  const auto item = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("a"):
    // A hot key is built from an integer, two texts and a fourth integer stored as its digits,
    // with the last field left empty.
    keys->Add({item(1), EvalText(script, ArgumentItem(arguments, 2)), EvalText(script, ArgumentItem(arguments, 3)),
               std::to_string(item(4)), {}});
    return true;
  case CommandCodeOf("d"):
    keys->Remove(item(1));
    return true;
  case CommandCodeOf("i"):
    keys->Clear();
    return true;
  case CommandCodeOf("lk"):
    // Only 1 disables the keys; 0, 2 or any other value enables them.
    keys->SetDisabled(item(1) == 1);
    return true;
  case CommandCodeOf("?lk"):
    ClearResults(script);
    SetResultInt(script, 0, keys->Disabled() ? 1 : 0);
    return true;
  default:
    return false;
  }
}

} // namespace vel
