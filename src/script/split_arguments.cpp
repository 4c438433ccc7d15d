/*
 * Splits script argument text at a separator and takes apart indexed names made of a name and a
 * bracketed index list. Every scan steps over Shift-JIS two-byte characters whole, so a second
 * byte that equals a separator, brace or bracket never counts.
 */
#include "script/split_arguments.h"

#include "base/sjis_text.h"

namespace vel {

std::string_view TrimBlanks(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

std::vector<std::string> SplitArguments(std::string_view text, char separator, int minCount) {
  std::vector<std::string> items;
  // Blank text gives no items at all; minCount does not pad this case.
  if (TrimBlanks(text).empty()) return items;
  int braces = 0;
  int brackets = 0;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t size = SJISCharSize(text, i);
    if (size == 2) {
      i += 2;
      continue;
    }
    const char c = text[i];
    // Braces nest and hide everything inside them, quotes included. Outside braces, quotes hide
    // brackets and separators, and square brackets and parentheses share one depth.
    if (c == '{') ++braces;
    else if (c == '}') --braces;
    else if (braces == 0 && c == '"') quoted = !quoted;
    else if (braces == 0 && !quoted && (c == '[' || c == '(')) ++brackets;
    else if (braces == 0 && !quoted && (c == ']' || c == ')')) --brackets;
    else if (c == separator && braces == 0 && !quoted && brackets == 0) {
      items.emplace_back(TrimBlanks(text.substr(start, i - start)));
      start = i + 1;
    }
    ++i;
  }
  // A trailing separator adds no empty item: "a,b," gives {"a","b"}, while "a,,b" gives
  // {"a","","b"}.
  if (start < text.size()) items.emplace_back(TrimBlanks(text.substr(start)));
  while (static_cast<int>(items.size()) < minCount) items.emplace_back();
  return items;
}

namespace {

// End of the name part: the first brace, double quote, bracket or parenthesis.
size_t NameEnd(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += SJISCharSize(text, i)) {
    const char c = text[i];
    if (c == '{' || c == '"' || c == '[' || c == '(') return i;
  }
  return text.size();
}

std::string NameWithoutBlanks(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const size_t size = SJISCharSize(name, i);
    if (size == 2 || static_cast<unsigned char>(name[i]) > ' ') out.append(name.substr(i, size));
    i += size;
  }
  return out;
}

// Content of the first bracket group: from after its "[" to the matching "]"
// (brackets inside quotes do not count), or to the end when it is not closed.
std::string_view FirstBracketContent(std::string_view text) {
  size_t open = 0;
  while (open < text.size() && text[open] != '[') open += SJISCharSize(text, open);
  if (open == text.size()) return {};
  int depth = 0;
  bool quoted = false;
  // The loop starts at the opening bracket itself, so depth is 1 there: "a[1,[2]]" gives "1,[2]".
  for (size_t i = open; i < text.size(); i += SJISCharSize(text, i)) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '[') ++depth;
    else if (c == ']' && --depth == 0) return text.substr(open + 1, i - open - 1);
  }
  return text.substr(open + 1);
}

// Whether the last character is "]" (not the second byte of a two-byte character).
bool EndsWithBracket(std::string_view text) {
  if (text.empty() || text.back() != ']') return false;
  size_t i = 0;
  while (i + SJISCharSize(text, i) < text.size()) i += SJISCharSize(text, i);
  return i == text.size() - 1;
}

} // namespace

std::string IndexedBaseName(std::string_view text) {
  // Text that does not end in a bracket is returned as it is, blanks kept; otherwise "arr [1]"
  // gives "arr".
  if (!EndsWithBracket(text)) return std::string(text);
  return NameWithoutBlanks(text.substr(0, NameEnd(text)));
}

std::vector<std::string> ParseIndexedName(std::string_view text, char separator) {
  if (text.empty()) return {};
  if (!EndsWithBracket(text)) return {std::string(text)};
  std::vector<std::string> items{IndexedBaseName(text)};
  // With ',' as the separator, "arr[1, x(2,3)]" gives {"arr", "1", "x(2,3)"}; empty brackets give
  // only the name.
  for (auto& index : SplitArguments(FirstBracketContent(text), separator, 0)) items.push_back(std::move(index));
  return items;
}

} // namespace vel
