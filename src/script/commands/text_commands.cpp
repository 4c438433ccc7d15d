/*
 * Runs the script's text commands and its regular-expression commands. Each Do function first
 * checks the code against its own word table, then evaluates only the arguments that command
 * needs. It then clears the script's results and stores one integer or one text as result 0, or a
 * list of parts. Text results are measured against the script-text budget, and a refused text is
 * stored as an empty string rather than left out. A code outside a table returns false, so the
 * caller can try other handlers.
 */
#include "base/kana_width.h"
#include "base/sjis_text.h"
#include "base/split_text.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"
#include "script/reader/regex_binding.h"
#include "script/reader/split_arguments.h"

#include <algorithm>

namespace vel {

namespace {

// The most parts "div" pads its result to.
constexpr int32_t kMaxSplitCount = 4096;

// Byte index of the first occurrence of `sub` that begins on a character
// boundary at or after `from`; npos when there is none.
size_t FindOnBoundary(std::string_view text, std::string_view sub, size_t from = 0) {
  // An empty pattern is never found here, rather than matching at every position.
  if (sub.empty()) return std::string_view::npos;
  // Stepping by whole characters keeps a match from starting on the second byte of a double-byte
  // character. A match that would run past the end compares unequal.
  for (size_t i = from; i < text.size(); i += SJISCharSize(text, i))
    if (text.compare(i, sub.size(), sub) == 0) return i;
  return std::string_view::npos;
}

// Characters start .. start + count - 1 (the first is 1).
std::string CopyCharacters(std::string_view text, int32_t start, int32_t count) {
  const int length = SJISLength(text);
  // A start below 1 counts from the first character, and the count is capped at the length. For
  // "abc" with start 0 and count 5, the copy begins at character 1 and asks for 3 characters.
  start = std::max(start, 1);
  if (count <= 0 || start > length) return {};
  return SJISCopy(text, start, std::min(count, length));
}

// Bytes start .. start + count - 1 (the first is 1), whatever characters they cut.
std::string CopyBytes(std::string_view text, int32_t start, int32_t count) {
  // The 1-based start becomes a 0-based byte offset, with starts below 1 taken as 1. substr then
  // cuts the count at the end, so "abcdef" from 3 for 10 gives "cdef".
  const size_t first = static_cast<size_t>(std::max(start, 1) - 1);
  if (count <= 0 || first >= text.size()) return {};
  return std::string(text.substr(first, static_cast<size_t>(count)));
}

// Every occurrence of `from` in `text` replaced by `to`. The result's size is
// counted before it is made, so a replacement past the script-text budget
// makes nothing: the refusal is logged and the answer is empty.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern leaves the text unchanged.
  if (from.empty()) return std::string(text);
  // Hits are counted without overlap, each search resuming after the previous match, exactly as
  // the second loop will find them. For "aXbX" with "X" replaced by "YY", 2 hits give 4 - 2 + 4 =
  // 6 bytes.
  uint64_t hits = 0;
  for (size_t hit = FindOnBoundary(text, from); hit != std::string_view::npos;
       hit = FindOnBoundary(text, from, hit + from.size()))
    ++hits;
  const uint64_t size = text.size() - hits * from.size() + hits * to.size();
  if (!ScriptTextFits("rep", size)) return {};
  std::string result;
  result.reserve(size);
  size_t done = 0;
  // This pass repeats the counting pass's searches, copying the gap before each hit and then the
  // replacement.
  for (size_t hit = FindOnBoundary(text, from); hit != std::string_view::npos;
       hit = FindOnBoundary(text, from, done)) {
    result.append(text.substr(done, hit - done));
    result.append(to);
    done = hit + from.size();
  }
  // This appends the tail after the last hit, or the whole text when there was none.
  result.append(text.substr(done));
  return result;
}

// Answers the commands whose result is a number, and nullopt for any other code, so DoTextCommand
// falls through to the text commands. The lambdas evaluate an argument only when a case calls
// them. The searched-for text is lowercased as well as the searched text, so pos and hpos ignore
// case.
std::optional<int32_t> IntegerFunction(TVelScript& script, int32_t code, const TArgumentList& arguments) {
  const auto text = [&] { return EvalText(script, ArgumentItem(arguments, 1)); };
  const auto search = [&] { return SJISLowerCase(EvalText(script, ArgumentItem(arguments, 2))); };
  switch (code) {
  case CommandCodeOf("len"):
    return SJISLength(text());
  case CommandCodeOf("hlen"):
    // The byte length is capped at INT32_MAX so that it fits the integer result.
    return static_cast<int32_t>(std::min<size_t>(text().size(), INT32_MAX));
  case CommandCodeOf("pos"): {
    // Evaluating the text into a local first makes argument 1 always evaluated before argument 2,
    // whatever order a call's arguments would take.
    const std::string lower = SJISLowerCase(text());
    return SJISPos(search(), lower);
  }
  case CommandCodeOf("hpos"): {
    const std::string lower = SJISLowerCase(text());
    const size_t hit = FindOnBoundary(lower, search());
    // Byte positions count from 1, with 0 for no match: finding "b" in "ab" gives index 1,
    // reported as 2.
    return hit == std::string_view::npos ? 0 : static_cast<int32_t>(hit + 1);
  }
  default:
    return std::nullopt;
  }
}

// Answers the commands whose result is a text, and nullopt for any other code, div included.
std::optional<std::string> TextFunction(TVelScript& script, int32_t code, const TArgumentList& arguments) {
  switch (code) {
  case CommandCodeOf("copy"):
  case CommandCodeOf("cpy"):
  case CommandCodeOf("hcpy"): {
    // Each argument is evaluated in its own statement, in order, before the code chooses between
    // characters (copy, cpy) and bytes (hcpy).
    const std::string text = EvalText(script, ArgumentItem(arguments, 1));
    const int32_t start = EvalInt(script, ArgumentItem(arguments, 2));
    const int32_t count = EvalInt(script, ArgumentItem(arguments, 3));
    return code == CommandCodeOf("hcpy") ? CopyBytes(text, start, count) : CopyCharacters(text, start, count);
  }
  case CommandCodeOf("rep"):
    return ReplaceAll(EvalText(script, ArgumentItem(arguments, 1)), EvalText(script, ArgumentItem(arguments, 2)),
                      EvalText(script, ArgumentItem(arguments, 3)));
  case CommandCodeOf("trim"):
    return std::string(TrimBlanks(EvalText(script, ArgumentItem(arguments, 1))));
  case CommandCodeOf("upc"):
    return SJISUpperCase(EvalText(script, ArgumentItem(arguments, 1)));
  case CommandCodeOf("lowc"):
    return SJISLowerCase(EvalText(script, ArgumentItem(arguments, 1)));
  case CommandCodeOf("zenc"):
    return HalfToFullWidth(EvalText(script, ArgumentItem(arguments, 1)));
  case CommandCodeOf("hanc"):
    return FullToHalfWidth(EvalText(script, ArgumentItem(arguments, 1)));
  default:
    return std::nullopt;
  }
}

} // namespace

constexpr std::string_view kTextWords[] = {
    "len", "hlen", "pos", "hpos", "copy", "cpy", "hcpy", "rep", "trim", "upc", "lowc", "zenc", "hanc", "div"};

namespace {

// Turns a code back into its command word for the budget check's refusal log; an unknown code
// gives an empty word.
std::string_view TextWordOf(int32_t code) {
  for (std::string_view word : kTextWords)
    if (CommandCodeOf(word) == code) return word;
  return {};
}

} // namespace

TCommandWords TextCommandWords() { return kTextWords; }

// After the word-table check, a code is tried as a number command, then as a text command, and
// last as div.
bool DoTextCommand(TVelScript& script, int32_t code, TArgumentList& arguments) {
  if (!KnowsCommand(kTextWords, code)) return false;
  if (const auto number = IntegerFunction(script, code, arguments)) {
    ClearResults(script);
    SetResultInt(script, 0, *number);
    return true;
  }
  if (auto text = TextFunction(script, code, arguments)) {
    // Texts no larger than their arguments, or twice as large (full-width
    // letters), are made first and measured after.
    if (!ScriptTextFits(TextWordOf(code), text->size())) text->clear();
    ClearResults(script);
    SetResultStr(script, 0, std::move(*text));
    return true;
  }
  if (code != CommandCodeOf("div")) return false;
  const std::string text = EvalText(script, ArgumentItem(arguments, 1));
  const std::string separator = EvalText(script, ArgumentItem(arguments, 2));
  // The part count is clamped to 0 .. kMaxSplitCount, so a negative count asks for 0 parts and
  // 10000 asks for 4096.
  const int32_t count = std::clamp(EvalInt(script, ArgumentItem(arguments, 3)), 0, kMaxSplitCount);
  const std::vector<std::string> parts = SplitText(separator, text, false, false, count);
  ClearResults(script);
  StoreResultParts(script, parts);
  return true;
}

constexpr std::string_view kRegExpWords[] = {"bmat", "bspl", "bsub", "btra"};

TCommandWords RegExpCommandWords() { return kRegExpWords; }

// bmat and bspl store a list of parts, while bsub and btra store a single text.
bool DoRegExpCommand(TVelScript& script, int32_t code, TArgumentList& arguments) {
  if (!KnowsCommand(kRegExpWords, code)) return false;
  const bool match = code == CommandCodeOf("bmat");
  const bool split = code == CommandCodeOf("bspl");
  const bool subst = code == CommandCodeOf("bsub");
  const bool trans = code == CommandCodeOf("btra");
  if (!match && !split && !subst && !trans) return false;
  // The pattern is read through ArgumentText, while the subject text is evaluated as an
  // expression.
  const std::string pattern = script.ArgumentText(ArgumentItem(arguments, 1));
  const std::string text = EvalText(script, ArgumentItem(arguments, 2));
  if (match || split) {
    const std::vector<std::string> parts = match ? RegExpMatch(pattern, text) : RegExpSplit(pattern, text, 0);
    ClearResults(script);
    StoreResultParts(script, parts);
  } else {
    std::string result = subst ? RegExpSubst(pattern, text) : RegExpTrans(pattern, text);
    const std::string_view word = subst ? "bsub" : "btra";
    // The regular-expression budget flag is checked first and logged here. Otherwise the result's
    // size is measured against the script-text budget, which logs its own refusal. Either way, a
    // refused result is stored empty.
    if (RegExpOverBudget()) {
      LogScriptTextRefused(word);
      result.clear();
    } else if (!ScriptTextFits(word, result.size())) {
      result.clear();
    }
    ClearResults(script);
    SetResultStr(script, 0, std::move(result));
  }
  return true;
}

} // namespace vel
