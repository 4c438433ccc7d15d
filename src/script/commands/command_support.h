#pragma once
#include "script/expression/return_value.h"
#include "script/interpreter/vel_script.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TVelObjectDataCustom;

// How many elements "ResultInt", "ResultStr" and "ResultObj" hold.
constexpr int kResultSlots = 16;
// An input code that reaches any object whose event mask is not 0: the code
// of script-made clicks and advances.
constexpr int32_t kAnyInput = -1;
// Stream and effect channels of the sound manager.
constexpr int kStreamChannelCount = 16;
constexpr int kEffectChannelCount = 15;

// Item n of an argument list; empty past its end.
const std::string& ArgumentItem(const TArgumentList& arguments, size_t n);

// The integer and the text of an evaluated argument (0 and empty for an empty one).
int32_t EvalInt(TVelScript& script, std::string_view argument);
std::string EvalText(TVelScript& script, std::string_view argument);

// Logs a script error: the message (UTF-8 in our sources) and its subject.
void LogScriptError(std::string_view utf8Message, std::string_view subject);
// The subject of a failed load: `names`, followed by " (over the memory
// budget)" when a budget refused something on this thread since
// BudgetRefusalsOnThisThread answered `refusals`.
std::string FailedLoadSubject(std::string names, int64_t refusals);

// Whether a text of `bytes` bytes that the command `word` is to make fits the
// script-text budget; when it does not, the refusal is logged.
bool ScriptTextFits(std::string_view word, uint64_t bytes);
// Logs that the command `word` was refused a text past the script-text budget.
void LogScriptTextRefused(std::string_view word);

// Resets a game-space variable of the script.
void ClearVariable(TVelScript& script, std::string_view name);
// Empties "ResultStr", "ResultInt" and "ResultObj" before a command answers.
void ClearResults(TVelScript& script);
void SetResultInt(TVelScript& script, int index, int32_t value);
void SetResultStr(TVelScript& script, int index, std::string value);
// Clears the results and answers the values in "ResultInt" elements 0, 1, 2 ...
void AnswerInts(TVelScript& script, std::initializer_list<int32_t> values);
// An evaluated file-name argument as the search paths find it, else as given
// (a load then fails).
std::string SearchedFile(TVelScript& script, std::string_view argument);
// The first 16 parts in "ResultStr", their number in "ResultInt"[0].
void StoreResultParts(TVelScript& script, const std::vector<std::string>& parts);

// The text cut to at most `maxBytes` bytes, never inside a two-byte character.
std::string CutToBytes(std::string_view text, size_t maxBytes);
// The text without what stands inside square brackets (the brackets too);
// two-byte characters are kept or dropped whole, and a "]" without its "["
// is dropped without lowering the depth below 0.
std::string RemoveBracketTags(std::string_view text);
// ASCII letters upper-cased, never the second byte of a two-byte character.
std::string SJISUpperCase(std::string_view text);
// A file name that stays inside its folder: no "\" or "/", no drive colon, no "..".
bool IsPlainFileName(std::string_view name);

// Appends empty items until the list holds `count` items.
void PadStringList(std::vector<std::string>& list, size_t count);
// The actor list of the settings holding the name (any case) or "*"; -1 when none does.
int ActorIndexFromName(std::string_view name);
// Exchanges the contents (their save records) of two objects of the same kind;
// false, with both as they were, when the kinds differ or a record does not
// read back.
bool SwapObjects(TVelObjectDataCustom& a, TVelObjectDataCustom& b);

// A value formatted by a script's format text: one specifier
// "%[index:][-][width][.precision]type" ("d", "u", "x" for integers, "s" for
// texts, any case) among plain text, "%%" for a percent sign. Nothing for a
// format the value does not fit. A text that passes the script-text budget is
// cut short just past it, for the caller to refuse.
std::optional<std::string> FormatScriptValue(std::string_view format, const TReturnValue& value);

} // namespace vel
