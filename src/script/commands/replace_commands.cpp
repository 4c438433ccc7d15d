/*
 * Runs the replace words against the text-replacement rules and line prefixes kept by the reader
 * of the owner script, so a rule set from a nested script acts on the script that owns it. Each
 * word evaluates its own arguments, and only "?lk" writes a result.
 */
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

constexpr std::string_view kReplaceWords[] = {"a", "d", "i", "lk", "?lk", "et", "nt"};

TCommandWords ReplaceCommandWords() { return kReplaceWords; }

bool DoReplaceCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kReplaceWords, code)) return false;
  TVelReader& reader = script.OwnerScript().Reader();
  const std::string& argument = ArgumentItem(arguments, 1);
  switch (code) {
  case CommandCodeOf("a"):
    reader.AddReplaceRule(script.ArgumentText(argument), script.ArgumentText(ArgumentItem(arguments, 2)),
                          EvalInt(script, ArgumentItem(arguments, 3)));
    return true;
  case CommandCodeOf("d"):
    reader.RemoveReplaceRule(script.ArgumentText(argument));
    return true;
  case CommandCodeOf("i"):
    reader.ClearReplaceRules();
    return true;
  case CommandCodeOf("lk"):
    // The lock sense is inverted: 0 turns replacement on and any other value turns it off. "?lk"
    // mirrors this by answering 1 while replacement is off.
    reader.SetReplaceEnabled(EvalInt(script, argument) == 0);
    return true;
  case CommandCodeOf("?lk"):
    ClearResults(script);
    SetResultInt(script, 0, !reader.ReplaceEnabled());
    return true;
  case CommandCodeOf("et"):
    reader.SetTextLinePrefix(script.ArgumentText(argument));
    return true;
  case CommandCodeOf("nt"):
    reader.SetEmptyLinePrefix(script.ArgumentText(argument));
    return true;
  default:
    return false;
  }
}

} // namespace vel
