/*
 * Handles the backlog words. "i" empties the backlog, while "t" and "o" each append one entry
 * built from the arguments: "o" evaluates its three text items as expressions, and "t" takes them
 * as written.
 */
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

constexpr std::string_view kLogWords[] = {"i", "o", "t"};

TCommandWords LogCommandWords() { return kLogWords; }

bool DoLogCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kLogWords, code)) return false;
  const bool evaluated = code == CommandCodeOf("o");
  if (code == CommandCodeOf("i")) {
    script.Backlog().Clear();
    return true;
  }
  if (!evaluated && code != CommandCodeOf("t")) return false;
  const auto text = [&](size_t n) {
    return evaluated ? EvalText(script, ArgumentItem(arguments, n)) : ArgumentItem(arguments, n);
  };
  const std::string name = text(1);
  const std::string logText = text(2);
  const std::string voice = text(3);
  // Volume and gain are evaluated for both words. Silence skip and seek are always recorded as 0.
  const int32_t volume = EvalInt(script, ArgumentItem(arguments, 4));
  const int32_t gainLevel = EvalInt(script, ArgumentItem(arguments, 5));
  script.Backlog().Add(logText, name, gainLevel, volume, 0, 0, voice);
  return true;
}

} // namespace vel
