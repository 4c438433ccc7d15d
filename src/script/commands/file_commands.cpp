/*
 * Runs commands on an object holding a name=value file: the object must be a TVelObjectDataFile
 * whose File() is a TFileIOLib. l loads a searched file, g and gl answer by key or by line index,
 * c answers the count, ?l the loaded name and i clears it.
 */
#include "objects/file_io_lib.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"
#include "script/commands/game_files.h"

namespace vel {

constexpr std::string_view kFileWords[] = {"l", "?l", "g", "gl", "c", "i"};

TCommandWords FileCommandWords() { return kFileWords; }

bool DoFileCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  auto* fileObject = dynamic_cast<TVelObjectDataFile*>(&object);
  auto* file = fileObject ? dynamic_cast<TFileIOLib*>(&fileObject->File()) : nullptr;
  // The object check runs before KnowsCommand, so on a wrong object any code is logged and
  // reported as handled.
  if (!file) {
    LogScriptError("file command on an object without a name=value file: ", object.Name());
    return true;
  }
  if (!KnowsCommand(kFileWords, code)) return false;
  const std::string& item1 = ArgumentItem(arguments, 1);
  // Result string 0 gets the text and result int 0 its decimal reading through DecimalLow32.
  const auto answer = [&](const std::string& text) {
    ClearResults(script);
    SetResultStr(script, 0, text);
    SetResultInt(script, 0, DecimalLow32(text));
  };
  switch (code) {
  case CommandCodeOf("l"): {
    bool overBudget = false;
    if (file->LoadFile(SearchedFile(script, item1), &overBudget)) return true;
    std::string subject = EvalText(script, item1);
    // A failed load logs the evaluated name, with the budget text added when the file was too
    // large.
    if (overBudget) subject.append(": ").append(kOverBudgetText);
    LogScriptError("\\l:ファイルの読み込みに失敗：", subject);
    return true;
  }
  case CommandCodeOf("g"):
    answer(file->GetValue(EvalText(script, item1)));
    return true;
  case CommandCodeOf("gl"):
    answer(file->GetLine(EvalInt(script, item1)));
    return true;
  case CommandCodeOf("c"):
    AnswerInts(script, {file->Count()});
    return true;
  case CommandCodeOf("?l"):
    ClearResults(script);
    SetResultStr(script, 0, file->FileName());
    return true;
  case CommandCodeOf("i"):
    file->Clear();
    return true;
  default:
    return false;
  }
}

} // namespace vel
