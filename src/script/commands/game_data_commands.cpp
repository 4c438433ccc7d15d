/*
 * Runs the save commands s, l and d, which save, load or delete on the owner script, and g and gd,
 * which answer whether a save can be read and what its header holds. Every name must pass
 * IsPlainFileName first. For g and gd the results are cleared before that check, so a bad name, a
 * missing file or an unreadable header leaves them cleared: g then answers 0 in int 0.
 */
#include "base/system_data.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"

namespace vel {

namespace {

// The save file a script names, or nothing (with a logged error) for a name
// that would leave the save folder.
std::optional<std::string> SaveName(TVelScript& script, const std::string& argument) {
  std::string name = EvalText(script, argument);
  if (IsPlainFileName(name)) return name;
  LogScriptError("セーブファイル名が不正です：", name);
  return std::nullopt;
}

// The header of a save file when it exists and belongs to this game.
std::optional<TVelSaveData> LoadHeader(const std::string& name) {
  if (!SaveFileExists(name)) return std::nullopt;
  TVelSaveData save(SystemConfig.CodeKey);
  if (!save.LoadFromFile(SaveFilePath(name), false, false)) return std::nullopt;
  return save;
}

void StoreHeader(TVelScript& script, const TVelSaveData& save) {
  const TSaveTime time = DecodeSaveTime(save.SaveTime());
  // The six header ints are year, month, day, hour, minute and second in result slots 0 to 5.
  const int32_t parts[] = {time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second};
  for (int i = 0; i < 6; ++i) SetResultInt(script, i, parts[i]);
  // Result string slots start at 0 while the save's texts are numbered from 1, so slot 0 holds
  // text 1.
  for (size_t i = 0; i < TVelSaveData::kTextCount; ++i) SetResultStr(script, static_cast<int>(i), save.Text(i + 1));
}

} // namespace

constexpr std::string_view kGameDataWords[] = {"s", "l", "d", "g", "gd"};

TCommandWords GameDataCommandWords() { return kGameDataWords; }

bool DoGameDataCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kGameDataWords, code)) return false;
  const bool save = code == CommandCodeOf("s");
  const bool load = code == CommandCodeOf("l");
  const bool remove = code == CommandCodeOf("d");
  const bool exists = code == CommandCodeOf("g");
  const bool details = code == CommandCodeOf("gd");
  if (!save && !load && !remove && !exists && !details) return false;
  TVelScript& target = script.OwnerScript();
  const std::optional<std::string> name = SaveName(script, ArgumentItem(arguments, 1));
  if (exists || details) ClearResults(script);
  if (!name) return true;
  if (save) target.SaveGame(*name, true);
  else if (load) target.LoadGame(*name);
  else if (remove) target.DeleteSaveFile(*name);
  else if (const std::optional<TVelSaveData> header = LoadHeader(*name)) {
    if (exists) SetResultInt(script, 0, 1);
    else StoreHeader(script, *header);
  }
  return true;
}

} // namespace vel
