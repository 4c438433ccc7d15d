/*
 * Handles the system words, which act on the owner script. Request words are looked up in one
 * table and become a system request with an optional label. Every other word is tried in turn as a
 * state setter, a layout-text setter, a text query and an integer query, all against the owner
 * script's state record. A word that is in the list but matched by none of these is logged and
 * returns false, like an unknown word.
 */
#include "base/system_data.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

namespace {

// The default of "in" and "out" without an argument.
constexpr int32_t kAllGroups = 0xFFFFFF;

// One row per request word; withLabel says whether argument 1 may name a label to send with the
// request.
struct TRequestCommand {
  int32_t code;
  ScriptRequest request;
  bool withLabel;
};

constexpr TRequestCommand kRequestCommands[] = {
    {CommandCodeOf("e"), ScriptRequest::Quit, false},
    {CommandCodeOf("ee"), ScriptRequest::Exit, true},
    {CommandCodeOf("m"), ScriptRequest::Menu, true},
    {CommandCodeOf("h"), ScriptRequest::Backlog, true},
    {CommandCodeOf("rr"), ScriptRequest::Reset, true},
    {CommandCodeOf("r"), ScriptRequest::ResetNow, false},
    {CommandCodeOf("s"), ScriptRequest::SaveScreen, true},
    {CommandCodeOf("l"), ScriptRequest::LoadScreen, true},
    {CommandCodeOf("c"), ScriptRequest::Config, true},
    {CommandCodeOf("qs"), ScriptRequest::QuickSave, true},
    {CommandCodeOf("ql"), ScriptRequest::QuickLoad, true},
    {CommandCodeOf("rsr"), ScriptRequest::SceneReturn, true},
    {CommandCodeOf("fm"), ScriptRequest::Minimize, false},
};

struct TLayoutCommand {
  int32_t code;
  ScriptStateText text;
};

// Each layout word stores argument 1 in the named state text, evaluated as text and cut to the
// state text limit.
constexpr TLayoutCommand kLayoutCommands[] = {
    {CommandCodeOf("lf"), ScriptStateText::LoadLayout},
    {CommandCodeOf("sf"), ScriptStateText::SaveLayout},
    {CommandCodeOf("mf"), ScriptStateText::MenuLayout},
    {CommandCodeOf("hf"), ScriptStateText::BacklogLayout},
    {CommandCodeOf("v"), ScriptStateText::ConfigInfo},
};

// An integer argument, or `fallback` when it is not given.
int32_t IntOr(TVelScript& script, const std::string& argument, int32_t fallback) {
  // An empty argument gives the fallback: "lk" alone sets the lock word to kLockAll, while "lk 0"
  // clears it.
  return argument.empty() ? fallback : EvalInt(script, argument);
}

void SetInputMode(TVelScript& target, int32_t mode) {
  // Mode 0 clears the input mode and 1 through kMaxScriptInputMode sets it. Any other value leaves
  // the mode unchanged.
  if (mode == 0) target.ClearInputMode();
  else if (mode >= 1 && mode <= kMaxScriptInputMode) target.SetInputMode(static_cast<ScriptInputMode>(mode));
}

void SetSaveTexts(TVelScript& script, TScriptStateRecord& state, const TArgumentList& arguments) {
  for (size_t i = 0; i < TScriptStateRecord::kSaveTextCount; ++i) {
    const std::string text = EvalText(script, ArgumentItem(arguments, i + 1));
    // An empty text stays empty. Any other text has its bracket tags removed before it is cut to
    // kSaveTextMax bytes, so the tags do not count against the limit.
    state.SaveTexts[i] =
        text.empty() ? std::string() : CutToBytes(RemoveBracketTags(text), TScriptStateRecord::kSaveTextMax);
  }
}

// The queries: each answers one integer.
std::optional<int32_t> Query(TVelScript& target, int32_t code) {
  const TScriptStateRecord& state = target.State();
  switch (code) {
  case CommandCodeOf("?p"):
    return static_cast<int32_t>(state.InputMode);
  case CommandCodeOf("?lk"):
    return state.LockWord;
  case CommandCodeOf("?lkc"):
    return state.CustomLockMask;
  case CommandCodeOf("?ckc"):
    return state.CustomCheckMask;
  case CommandCodeOf("?in"):
    return state.InputMask;
  case CommandCodeOf("?out"):
    return state.DrawPassMask;
  case CommandCodeOf("?run"):
    return state.LineBudget;
  case CommandCodeOf("?ap"):
    // The auto-advance timer is read through the class, not from the target's state record.
    return TVelScript::AutoAdvanceTimer();
  case CommandCodeOf("?ss"):
    // Flags answer 1 or 0 through the bool-to-int conversion.
    return state.SceneReturnSet != 0;
  case CommandCodeOf("skp"):
    return SystemConfig.SkipInProgress != 0;
  default:
    return std::nullopt;
  }
}

// The state setters; false for any other code.
bool SetState(TVelScript& script, TVelScript& target, int32_t code, const TArgumentList& arguments) {
  TScriptStateRecord& state = target.State();
  const std::string& argument = ArgumentItem(arguments, 1);
  switch (code) {
  case CommandCodeOf("p"):
    SetInputMode(target, EvalInt(script, argument));
    return true;
  case CommandCodeOf("lk"):
    state.LockWord = IntOr(script, argument, kLockAll);
    return true;
  case CommandCodeOf("lkc"):
    state.CustomLockMask = EvalInt(script, argument);
    return true;
  case CommandCodeOf("ckc"):
    state.CustomCheckMask = EvalInt(script, argument);
    return true;
  case CommandCodeOf("in"):
    state.InputMask = IntOr(script, argument, kAllGroups);
    return true;
  case CommandCodeOf("out"):
    state.DrawPassMask = IntOr(script, argument, kAllGroups);
    return true;
  case CommandCodeOf("run"): {
    const int32_t budget = EvalInt(script, argument);
    // A budget below 1 falls back to the default: "run 0" or "run -5" restores kDefaultLineBudget,
    // while "run 20" stores 20.
    state.LineBudget = budget < 1 ? TVelScript::kDefaultLineBudget : budget;
    return true;
  }
  case CommandCodeOf("ap"):
    TVelScript::AutoAdvanceTimer() = EvalInt(script, argument);
    return true;
  case CommandCodeOf("n"):
    SetSaveTexts(script, state, arguments);
    return true;
  case CommandCodeOf("sr"):
    // The scene-return argument is resolved as a label, not evaluated as text, before it is cut.
    state.Text(ScriptStateText::SceneReturn) =
        CutToBytes(script.ArgumentLabel(argument), TScriptStateRecord::kStateTextMax);
    return true;
  case CommandCodeOf("ss"):
    state.SceneReturnSet = EvalInt(script, argument) != 0;
    return true;
  default:
    break;
  }
  // Words the switch does not handle are matched against the layout table; this is how "v" stores
  // the config info text that "?v" answers.
  for (const TLayoutCommand& layout : kLayoutCommands) {
    if (layout.code != code) continue;
    state.Text(layout.text) = CutToBytes(EvalText(script, argument), TScriptStateRecord::kStateTextMax);
    return true;
  }
  return false;
}

// The queries that answer texts.
bool QueryTexts(TVelScript& script, TVelScript& target, int32_t code) {
  const TScriptStateRecord& state = target.State();
  switch (code) {
  case CommandCodeOf("?n"):
    ClearResults(script);
    for (size_t i = 0; i < TScriptStateRecord::kSaveTextCount; ++i)
      SetResultStr(script, static_cast<int>(i), state.SaveTexts[i]);
    return true;
  case CommandCodeOf("?sr"):
    ClearResults(script);
    SetResultStr(script, 0, state.Text(ScriptStateText::SceneReturn));
    return true;
  case CommandCodeOf("?v"):
    ClearResults(script);
    SetResultStr(script, 0, state.Text(ScriptStateText::ConfigInfo));
    return true;
  default:
    return false;
  }
}

} // namespace

// The request words first, then the state words and the queries.
constexpr std::string_view kSystemWords[] = {
    "e", "ee", "m", "h", "rr", "r", "s", "l", "c", "qs", "ql", "rsr", "fm", "p", "?p", "lk", "?lk", "lkc", "?lkc",
    "ckc", "?ckc", "in", "?in", "out", "?out", "run", "?run", "ap", "?ap", "n", "?n", "sr", "?sr", "ss", "?ss", "lf",
    "sf", "mf", "hf", "v", "?v", "skp"};

TCommandWords SystemCommandWords() { return kSystemWords; }

bool DoSystemCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kSystemWords, code)) {
    LogScriptError("未定義の命令です：(sys)/", ArgumentItem(arguments, 0));
    return false;
  }
  for (const TRequestCommand& command : kRequestCommands) {
    if (command.code != code) continue;
    const std::string& labelArgument = ArgumentItem(arguments, 1);
    // A label is resolved only for words that take one, and only when it is given; otherwise an
    // empty label goes with the request.
    const std::string label =
        command.withLabel && !labelArgument.empty() ? script.ArgumentLabel(labelArgument) : std::string();
    script.SetSystemRequest(command.request, label);
    return true;
  }
  // State is read and written on the owner script, while arguments are evaluated and results
  // stored in the calling script.
  TVelScript& target = script.OwnerScript();
  if (SetState(script, target, code, arguments)) return true;
  if (QueryTexts(script, target, code)) return true;
  // Integer queries are tried last; their single answer goes into result slot 0 after the results
  // are cleared.
  if (const auto answer = Query(target, code)) {
    ClearResults(script);
    SetResultInt(script, 0, *answer);
    return true;
  }
  // Only a listed word that no branch handles reaches this point.
  LogScriptError("未定義の命令です：(sys)/", ArgumentItem(arguments, 0));
  return false;
}

} // namespace vel
