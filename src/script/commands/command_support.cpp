/*
 * Provides helpers shared by the command handlers: fetching and evaluating argument items, writing
 * results into the script's ResultInt, ResultStr and ResultObj variables, logging errors with
 * Shift-JIS messages, and checking the script-text budget. The text helpers step through Shift-JIS
 * with SJISCharSize, so a two-byte character is never split or misread. SwapObjects exchanges two
 * objects by saving both to memory streams and loading each from the other's record, and puts both
 * back if a load fails.
 */
#include "script/commands/command_support.h"

#include "base/budget.h"
#include "base/error_log.h"
#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "objects/object_data.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cstdint>

namespace vel {

namespace {

const std::string kResultInt = "ResultInt";
const std::string kResultStr = "ResultStr";
const std::string kResultObj = "ResultObj";

bool Restore(TVelObjectDataCustom& object, TMemoryStream& record) {
  // Rewinding is needed because a record may already have been written or read to its end;
  // recordA, for instance, is read twice when b's load fails.
  record.SetPosition(0);
  return object.LoadFromStream(record);
}

} // namespace

const std::string& ArgumentItem(const TArgumentList& arguments, size_t n) {
  static const std::string empty;
  // Past the end, this returns a reference to a function-local static empty string, so the
  // reference stays valid; item 3 of a two-item list is empty.
  return n < arguments.size() ? arguments[n] : empty;
}

int32_t EvalInt(TVelScript& script, std::string_view argument) { return script.Evaluate(argument).integer; }

std::string EvalText(TVelScript& script, std::string_view argument) { return script.Evaluate(argument).text; }

void LogScriptError(std::string_view utf8Message, std::string_view subject) {
  // Only the message is converted to Shift-JIS; the subject is appended as given.
  LogError(Sjis(utf8Message) + std::string(subject));
}

bool ScriptTextFits(std::string_view word, uint64_t bytes) {
  // The byte count is clamped to INT64_MAX before the signed cast, so a huge uint64 value becomes
  // the largest request instead of turning negative.
  if (BudgetAllows(TBudgetKind::ScriptText, static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX)))) return true;
  LogScriptTextRefused(word);
  return false;
}

void LogScriptTextRefused(std::string_view word) {
  LogScriptError(std::string(1, '\\').append(word) + ": the text it makes is " + kOverBudgetText, "");
}

std::string FailedLoadSubject(std::string names, int64_t refusals) {
  // Any change in this thread's refusal count since the caller read it adds the over-budget note,
  // so the caller must read BudgetRefusalsOnThisThread before the load.
  if (BudgetRefusalsOnThisThread() != refusals) names += std::string(" (") + kOverBudgetText + ")";
  return names;
}

void ClearVariable(TVelScript& script, std::string_view name) {
  script.Calculation().GetGameSpace().ResetVariable(name, 0, true);
}

void ClearResults(TVelScript& script) {
  ClearVariable(script, kResultStr);
  ClearVariable(script, kResultInt);
  ClearVariable(script, kResultObj);
}

void SetResultInt(TVelScript& script, int index, int32_t value) { script.SetIntVariable(kResultInt, index, value); }

void SetResultStr(TVelScript& script, int index, std::string value) {
  script.SetStrVariable(kResultStr, index, std::move(value));
}

void AnswerInts(TVelScript& script, std::initializer_list<int32_t> values) {
  // Clearing first means values an earlier command left beyond this list's length do not remain.
  ClearResults(script);
  int index = 0;
  for (int32_t value : values) SetResultInt(script, index++, value);
}

std::string SearchedFile(TVelScript& script, std::string_view argument) {
  const std::string name = EvalText(script, argument);
  if (name.empty()) return name;
  // An empty answer from Resolve means the name was not found; the name is then returned as given.
  std::string found = script.Path().Resolve(name, true);
  return found.empty() ? name : found;
}

void StoreResultParts(TVelScript& script, const std::vector<std::string>& parts) {
  // At most kResultSlots (16) texts are stored, but element 0 of ResultInt holds the full count;
  // 20 parts store 16 texts and answer 20.
  for (size_t i = 0; i < parts.size() && i < kResultSlots; ++i) SetResultStr(script, static_cast<int>(i), parts[i]);
  SetResultInt(script, 0, static_cast<int32_t>(parts.size()));
}

std::string CutToBytes(std::string_view text, size_t maxBytes) {
  size_t end = 0;
  while (end < text.size() && end + SJISCharSize(text, end) <= maxBytes) end += SJISCharSize(text, end);
  return std::string(text.substr(0, end));
}

std::string RemoveBracketTags(std::string_view text) {
  std::string result;
  int depth = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t size = SJISCharSize(text, i);
    // Brackets count only as single-byte characters, so a trailing byte of a two-byte character
    // never opens or closes a tag. Nesting is tracked: "[a[b]c]d" keeps only "d".
    if (size == 1 && text[i] == '[') ++depth;
    else if (size == 1 && text[i] == ']') depth = depth > 0 ? depth - 1 : 0;
    else if (depth == 0) result.append(text.substr(i, size));
    i += size;
  }
  return result;
}

std::string SJISUpperCase(std::string_view text) {
  std::string result(text);
  for (size_t i = 0; i < result.size();) {
    const size_t size = SJISCharSize(result, i);
    if (size == 1 && result[i] >= 'a' && result[i] <= 'z') result[i] = static_cast<char>(result[i] - 'a' + 'A');
    i += size;
  }
  return result;
}

bool IsPlainFileName(std::string_view name) {
  for (size_t i = 0; i < name.size();) {
    const size_t size = SJISCharSize(name, i);
    if (size == 1) {
      const char c = name[i];
      if (c == '\\' || c == '/' || c == ':') return false;
      // Two dots side by side anywhere reject the name, so "a..b" is rejected too, not only a ".."
      // path part.
      if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') return false;
    }
    i += size;
  }
  return true;
}

void PadStringList(std::vector<std::string>& list, size_t count) {
  if (list.size() < count) list.resize(count);
}

int ActorIndexFromName(std::string_view name) {
  // The lists are searched in order and the first list holding "*" or the name wins, so a "*"
  // entry catches every name that no earlier list matched.
  for (int i = 0; i < kActorCount; ++i)
    for (const std::string& actor : SystemConfig.ActorNames[static_cast<size_t>(i)])
      if (actor == "*" || SJISSameText(actor, name)) return i;
  return -1;
}

bool SwapObjects(TVelObjectDataCustom& a, TVelObjectDataCustom& b) {
  // Different kinds are refused before any record is made, and an object swapped with itself
  // succeeds without being touched.
  if (a.Kind() != b.Kind()) return false;
  if (&a == &b) return true;
  TMemoryStream recordA;
  TMemoryStream recordB;
  try {
    // A stream error while saving counts as a failure with neither object changed, since no load
    // has run yet.
    if (!a.SaveToStream(recordA) || !b.SaveToStream(recordB)) return false;
  } catch (const EStreamError&) {
    return false;
  }
  if (!Restore(a, recordB)) {
    // Object a is reloaded from its own record; b has not been touched at this point.
    Restore(a, recordA);
    return false;
  }
  if (!Restore(b, recordA)) {
    // Both objects are put back from their own records, which undoes a's earlier successful load.
    Restore(a, recordA);
    Restore(b, recordB);
    return false;
  }
  return true;
}

} // namespace vel
