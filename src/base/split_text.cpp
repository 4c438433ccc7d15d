/*
 * Splits text into fields one character at a time and tracks quote and bracket nesting, so only a
 * separator at the top level cuts a field.
 */
#include "base/split_text.h"

#include "base/sjis_text.h"

namespace vel {

std::vector<std::string> SplitText(std::string_view sep, std::string_view text, bool skipBlanks,
                                   bool stopAtComment, int minCount) {
  // Bytes past the second are dropped, so sep can match at most one character.
  sep = sep.substr(0, 2);
  std::vector<std::string> fields;
  std::string current;
  bool quoted = false;
  int depth = 0;
  std::string_view last;
  for (size_t i = 0; i < text.size();) {
    const size_t size = SJISCharSize(text, i);
    const std::string_view ch = text.substr(i, size);
    last = ch;
    i += size;
    // CR LF closes the field even inside quotes or brackets. last becomes the LF, so a trailing CR
    // LF adds no extra empty field.
    if (ch == "\r" && i < text.size() && text[i] == '\n') {
      fields.push_back(std::move(current));
      current.clear();
      last = text.substr(i, 1);
      ++i;
      continue;
    }
    if (skipBlanks && (ch == " " || ch == "\t")) continue;
    if (stopAtComment && ch == "/" && i < text.size() && text[i] == '/') break;
    if (ch == "\"") quoted = !quoted;
    else if (ch == "{" || ch == "(" || ch == "[") ++depth;
    else if (ch == "}" || ch == ")" || ch == "]") --depth;
    if (!sep.empty() && ch == sep && depth == 0 && !quoted) {
      fields.push_back(std::move(current));
      current.clear();
      continue;
    }
    current.append(ch);
  }
  if (!current.empty()) fields.push_back(std::move(current));
  // A separator as the last character adds a trailing empty field: "a,b," gives "a", "b", ""
  // because current is empty at the end and last is ",".
  if (!sep.empty() && last == sep) fields.emplace_back();
  while (static_cast<int>(fields.size()) < minCount) fields.emplace_back();
  return fields;
}

} // namespace vel
