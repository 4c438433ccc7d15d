/*
 * Runs the commands of string-list objects directly on the object's line vector: append, insert,
 * set, delete, resize, sort, search, name=value access, join, load, save, and copy from another
 * list. Indexed commands check the index and log an out-of-range error instead of acting. Name
 * lookups use SJISSameText and skip lines without '='.
 */
#include "base/data_access.h"
#include "base/name_value_list.h"
#include "base/sjis_text.h"
#include "base/split_text.h"
#include "objects/text_objects.h"
#include "platform/paths.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"
#include "script/commands/game_files.h"

#include <algorithm>

namespace vel {

namespace {

// The most lines "c" makes a list hold.
constexpr int64_t kMaxListLines = 1 << 20;

// The name part of a name=value line; the whole line without "=".
std::string_view NameOf(std::string_view line) { return line.substr(0, line.find('=')); }

// Returns the index of the first matching line, or -1. A line without '=' never matches, even when
// the whole line equals the name.
int FindName(const std::vector<std::string>& lines, std::string_view name) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find('=') != std::string::npos && SJISSameText(NameOf(lines[i]), name)) return static_cast<int>(i);
  return -1;
}

void OutOfRange(std::string_view word, std::string_view item) {
  LogScriptError("\\" + std::string(word) + ":範囲外の行にアクセスしました：", item);
}

// Replaces the list's lines with those of the file; false, the lines kept,
// when it cannot be read or `overBudget`: the data budget cannot hold its lines.
bool LoadLines(TVelObjectDataStringList& list, TVelScript& script, std::string_view argument, bool& overBudget) {
  overBudget = false;
  const std::string name = SearchedFile(script, argument);
  // A searched name that leaves the folder fails like an unreadable file, with overBudget left
  // false.
  if (!StaysInsideFolder(name)) return false;
  const auto stream = OpenDataStreamLogged(name);
  if (!stream) return false;
  TNameValueList read;
  // A stream that opens but does not load is counted as over budget, and the list is not touched.
  if (!read.LoadFromStream(stream.get())) {
    overBudget = true;
    return false;
  }
  list.TakeLines(read);
  return true;
}

// The lines joined by the separator; empty, with the refusal logged, when
// that would pass the script-text budget.
std::string Joined(const std::vector<std::string>& lines, std::string_view separator) {
  // The size is summed first so the budget check comes before any allocation. Lines of 2, 3 and 4
  // bytes joined by ", " give 2*2 + 9 = 13.
  uint64_t size = lines.empty() ? 0 : (lines.size() - 1) * uint64_t{separator.size()};
  for (const std::string& line : lines) size += line.size();
  if (!ScriptTextFits("txt", size)) return {};
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += separator;
    text += lines[i];
  }
  return text;
}

} // namespace

constexpr std::string_view kStringListWords[] = {
    "a", "aa", "ad", "s", "?s", "?n", "v", "?v", "d", "dd", "c", "?c", "i", "sw", "sort", "idx", "idxn", "txt", "l",
    "stf", "asn"};

TCommandWords StringListCommandWords() { return kStringListWords; }

bool DoStringListCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  auto* list = dynamic_cast<TVelObjectDataStringList*>(&object);
  if (!list) return false;
  if (!KnowsCommand(kStringListWords, code)) return false;
  std::vector<std::string>& lines = list->Lines();
  const std::string& item1 = ArgumentItem(arguments, 1);
  const auto text = [&](size_t n) { return EvalText(script, ArgumentItem(arguments, n)); };
  const auto integer = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  const auto count = [&] { return static_cast<int64_t>(lines.size()); };
  // inRange accepts 0 to count() - 1, and count() rereads the current size at each call.
  const auto inRange = [&](int64_t i) { return i >= 0 && i < count(); };
  switch (code) {
  case CommandCodeOf("a"):
    lines.push_back(text(1));
    return true;
  case CommandCodeOf("aa"): {
    const int32_t i = integer(1);
    // aa also allows i == count(), which appends after the last line.
    if (i < 0 || i > count()) {
      OutOfRange("aa", item1);
      return true;
    }
    lines.insert(lines.begin() + i, text(2));
    return true;
  }
  case CommandCodeOf("ad"): {
    // Arguments 3 and 4 become true flags only when they equal 1.
    const std::vector<std::string> parts = SplitText(text(1), text(2), integer(3) == 1, integer(4) == 1, 0);
    lines.insert(lines.end(), parts.begin(), parts.end());
    return true;
  }
  case CommandCodeOf("s"): {
    const int32_t i = integer(1);
    if (!inRange(i)) {
      OutOfRange("s", item1);
      return true;
    }
    lines[static_cast<size_t>(i)] = text(2);
    return true;
  }
  case CommandCodeOf("?s"):
  case CommandCodeOf("?n"): {
    const int32_t i = integer(1);
    ClearResults(script);
    if (!inRange(i)) {
      // ?s answers the line and its decimal value in result 0. ?n answers only the name part,
      // which is the whole line when there is no '='.
      OutOfRange(code == CommandCodeOf("?s") ? "?s" : "?n", item1);
      return true;
    }
    const std::string& line = lines[static_cast<size_t>(i)];
    if (code == CommandCodeOf("?n")) {
      SetResultStr(script, 0, std::string(NameOf(line)));
    } else {
      SetResultStr(script, 0, line);
      SetResultInt(script, 0, DecimalLow32(line));
    }
    return true;
  }
  case CommandCodeOf("v"): {
    TNameValueList values;
    // The lines are moved into a TNameValueList, the value is set there, and the lines are copied
    // back, so the list takes on whatever SetValue does for a new or existing name.
    for (std::string& line : lines) values.Add(std::move(line));
    values.SetValue(text(1), text(2));
    lines = values.Lines();
    return true;
  }
  case CommandCodeOf("?v"): {
    const int index = FindName(lines, text(1));
    ClearResults(script);
    if (index >= 0) {
      const std::string& line = lines[static_cast<size_t>(index)];
      // The value is everything after the first '=': "a=b=c" gives "b=c".
      const std::string value = line.substr(line.find('=') + 1);
      SetResultStr(script, 0, value);
      SetResultInt(script, 0, DecimalLow32(value));
    }
    return true;
  }
  case CommandCodeOf("d"):
    // d always removes the last line; argument 1 appears only in the log.
    if (lines.empty()) {
      OutOfRange("d", item1);
      return true;
    }
    lines.pop_back();
    return true;
  case CommandCodeOf("dd"): {
    const int32_t i = integer(1);
    if (!inRange(i)) {
      OutOfRange("dd", item1);
      return true;
    }
    lines.erase(lines.begin() + i);
    return true;
  }
  case CommandCodeOf("c"):
    // New lines are empty. A count of -3 gives 0 lines, and 2000000 gives 1048576.
    lines.resize(static_cast<size_t>(std::clamp<int64_t>(integer(1), 0, kMaxListLines)));
    return true;
  case CommandCodeOf("?c"):
    AnswerInts(script, {static_cast<int32_t>(lines.size())});
    return true;
  case CommandCodeOf("i"):
    lines.clear();
    return true;
  case CommandCodeOf("sw"): {
    const int32_t a = integer(1);
    const int32_t b = integer(2);
    if (!inRange(a) || !inRange(b)) {
      OutOfRange("sw", item1 + "," + ArgumentItem(arguments, 2));
      return true;
    }
    std::swap(lines[static_cast<size_t>(a)], lines[static_cast<size_t>(b)]);
    return true;
  }
  case CommandCodeOf("sort"):
    // Lines that compare equal after SJISLowerCase keep their earlier order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return SJISLowerCase(a) < SJISLowerCase(b); });
    return true;
  case CommandCodeOf("idx"): {
    const std::string wanted = text(1);
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return SJISSameText(line, wanted); });
    AnswerInts(script, {found == lines.end() ? -1 : static_cast<int32_t>(found - lines.begin())});
    return true;
  }
  case CommandCodeOf("idxn"):
    AnswerInts(script, {FindName(lines, text(1))});
    return true;
  case CommandCodeOf("txt"):
    ClearResults(script);
    SetResultStr(script, 0, Joined(lines, text(1)));
    return true;
  case CommandCodeOf("l"): {
    bool overBudget = false;
    // On failure the log shows argument 1 evaluated as text, with kOverBudgetText added when the
    // load was over budget.
    if (LoadLines(*list, script, item1, overBudget)) return true;
    std::string subject = text(1);
    if (overBudget) subject.append(": ").append(kOverBudgetText);
    LogScriptError("\\l:ファイルの読み込みに失敗：", subject);
    return true;
  }
  case CommandCodeOf("stf"): {
    std::string bytes;
    // Every line, the last one included, ends with CR LF, so an empty list writes zero bytes.
    for (const std::string& line : lines) bytes += line + "\r\n";
    if (!WriteScriptFile(text(1), bytes)) LogScriptError("\\stf:ファイルの書き込みに失敗：", text(1));
    return true;
  }
  case CommandCodeOf("asn"): {
    const std::string name = text(1);
    TVelObjectDataCustom* source = script.OwnerObjects().Find(name);
    if (!source) {
      LogScriptError("\\asn:オブジェクトが存在しません：", name);
      return true;
    }
    auto* other = dynamic_cast<TVelObjectDataStringList*>(source);
    if (!other) {
      LogScriptError("\\asn:異なるオブジェクトはAssignできません：", name);
      return true;
    }
    // Assigning a list to itself changes nothing.
    if (other != list) lines = other->Lines();
    return true;
  }
  default:
    return false;
  }
}

} // namespace vel
