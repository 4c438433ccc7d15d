/*
 * Handles the commands of the file-read log and the line-read (skip) log objects. Each object's
 * own words are served first. "cc", "s" and "g" fall through to DoReadLogCommand with that
 * object's label log, which may be null. Any code outside an object's word list is refused before
 * its switch.
 */
#include "base/sjis_text.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

namespace {

// The commands both read logs share; false for any other code.
bool DoReadLogCommand(TVelScript& script, int32_t code, const TArgumentList& arguments, TLabelLog* log) {
  const std::string& argument = ArgumentItem(arguments, 1);
  switch (code) {
  case CommandCodeOf("cc"):
    // With no log, "cc" and "s" do nothing and "g" answers -1; all three still count as handled.
    if (log) log->Clear();
    return true;
  case CommandCodeOf("s"):
    if (log) log->SetMaxLine(EvalText(script, argument), EvalInt(script, ArgumentItem(arguments, 2)), true);
    return true;
  case CommandCodeOf("g"): {
    // Only "g" lower-cases the label. "s" passes the label as evaluated, with true as its third
    // argument.
    const int32_t value = log ? log->GetMaxLine(SJISLowerCase(EvalText(script, argument))) : -1;
    ClearResults(script);
    SetResultInt(script, 0, value);
    return true;
  }
  default:
    return false;
  }
}

} // namespace

constexpr std::string_view kFileLogWords[] = {"a", "d", "i", "lk", "?lk", "cc", "s", "g"};

TCommandWords FileLogCommandWords() { return kFileLogWords; }

bool DoFileLogCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kFileLogWords, code)) return false;
  TFileRecorder& recorder = script.FileRecorder();
  const std::string& argument = ArgumentItem(arguments, 1);
  switch (code) {
  case CommandCodeOf("a"):
    recorder.AddPattern(EvalText(script, argument));
    return true;
  case CommandCodeOf("d"):
    // Compared as stored: lower-cased and cut.
    recorder.RemovePattern(CutToBytes(SJISLowerCase(EvalText(script, argument)), TFileRecorder::kPatternMax));
    return true;
  case CommandCodeOf("i"):
    recorder.Reset();
    return true;
  case CommandCodeOf("lk"):
    // Only a value of exactly 1 suspends recording; 0, 2 or -1 resume it.
    recorder.SetSuspended(EvalInt(script, argument) == 1);
    return true;
  case CommandCodeOf("?lk"):
    ClearResults(script);
    // The flag is answered as 1 or 0.
    SetResultInt(script, 0, recorder.Suspended());
    return true;
  default:
    return DoReadLogCommand(script, code, arguments, script.ReadFileLog());
  }
}

constexpr std::string_view kSkipLogWords[] = {"i", "k", "lk", "?lk", "cc", "s", "g"};

TCommandWords SkipLogCommandWords() { return kSkipLogWords; }

bool DoSkipLogCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kSkipLogWords, code)) return false;
  switch (code) {
  case CommandCodeOf("i"):
    // "i" only turns line recording back on; clearing the log is done by "cc".
    script.SetLineRecordingSuspended(false);
    return true;
  case CommandCodeOf("k"): {
    // IsAlreadyRead is asked before the results are cleared, and the answer is 1 or 0.
    const bool read = script.IsAlreadyRead();
    ClearResults(script);
    SetResultInt(script, 0, read);
    return true;
  }
  case CommandCodeOf("lk"):
    script.SetLineRecordingSuspended(EvalInt(script, ArgumentItem(arguments, 1)) == 1);
    return true;
  case CommandCodeOf("?lk"):
    ClearResults(script);
    SetResultInt(script, 0, script.LineRecordingSuspended());
    return true;
  default:
    return DoReadLogCommand(script, code, arguments, script.ReadLineLog());
  }
}

} // namespace vel
