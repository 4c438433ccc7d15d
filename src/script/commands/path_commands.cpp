#include "base/sjis_text.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

namespace {

// A directory as the search paths store it: with a trailing backslash unless empty.
std::string StoredDirectory(std::string directory) {
  size_t last = std::string::npos;
  for (size_t pos = 0; pos < directory.size(); pos += SJISCharSize(directory, pos)) last = pos;
  const bool endsWithBackslash = last != std::string::npos && last + 1 == directory.size() && directory[last] == '\\';
  if (!directory.empty() && !endsWithBackslash) directory += '\\';
  return directory;
}

} // namespace

constexpr std::string_view kPathWords[] = {"a", "d", "i", "lk", "?lk"};

TCommandWords PathCommandWords() { return kPathWords; }

bool DoPathCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kPathWords, code)) return false;
  TVelPath& path = script.OwnerScript().Path();
  const std::string& argument = ArgumentItem(arguments, 1);
  switch (code) {
  case CommandCodeOf("a"):
    path.Add(EvalText(script, argument));
    return true;
  case CommandCodeOf("d"):
    // Compared as stored, so that what "a" added can be removed by the same name.
    path.Remove(StoredDirectory(EvalText(script, argument)));
    return true;
  case CommandCodeOf("i"):
    path.Clear();
    return true;
  case CommandCodeOf("lk"):
    path.SetLock(EvalInt(script, argument) == 1);
    return true;
  case CommandCodeOf("?lk"):
    ClearResults(script);
    SetResultInt(script, 0, path.Lock() != 0);
    return true;
  default:
    return false;
  }
}

} // namespace vel
