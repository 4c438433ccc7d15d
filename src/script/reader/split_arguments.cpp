#include "script/reader/split_arguments.h"

#include "base/sjis_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vel {

std::string_view TrimBlanks(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

namespace {

// What a byte means to the splitter.
enum class ByteRole : uint8_t { Plain, Lead, OpenBrace, CloseBrace, Quote, Open, Close };

constexpr std::array<ByteRole, 256> MakeByteRoles() {
  std::array<ByteRole, 256> roles{};
  for (int b = 0; b < 256; ++b) {
    if (IsSJISLeadByte(static_cast<unsigned char>(b))) roles[b] = ByteRole::Lead;
  }
  roles['{'] = ByteRole::OpenBrace;
  roles['}'] = ByteRole::CloseBrace;
  roles['"'] = ByteRole::Quote;
  roles['['] = roles['('] = ByteRole::Open;
  roles[']'] = roles[')'] = ByteRole::Close;
  return roles;
}

constexpr std::array<ByteRole, 256> kByteRoles = MakeByteRoles();

} // namespace

void SplitArguments(std::string_view text, char separator, int minCount, std::vector<std::string>& items) {
  size_t count = 0;
  const auto put = [&](std::string_view item) {
    // Command words and many arguments recur from line to line: an equal item is left as it is.
    if (count == items.size()) items.emplace_back(item);
    else if (std::string_view(items[count]) != item) items[count].assign(item);
    ++count;
  };
  if (!TrimBlanks(text).empty()) {
    int braces = 0;
    int brackets = 0;
    bool quoted = false;
    size_t start = 0;
    const auto separatorByte = static_cast<unsigned char>(separator);
    for (size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      const ByteRole role = kByteRoles[c];
      if (role == ByteRole::Plain && c != separatorByte) continue;
      switch (role) {
      case ByteRole::Lead:
        if (i + 1 < text.size()) {
          ++i;
          break;
        }
        [[fallthrough]];  // a lead byte at the end stands alone
      case ByteRole::Plain:
        // A separator that is a brace, quote or bracket never splits.
        if (c == separatorByte && braces == 0 && !quoted && brackets == 0) {
          put(TrimBlanks(text.substr(start, i - start)));
          start = i + 1;
        }
        break;
      case ByteRole::OpenBrace: ++braces; break;
      case ByteRole::CloseBrace: --braces; break;
      case ByteRole::Quote:
        if (braces == 0) quoted = !quoted;
        break;
      case ByteRole::Open:
        if (braces == 0 && !quoted) ++brackets;
        break;
      case ByteRole::Close:
        if (braces == 0 && !quoted) --brackets;
        break;
      }
    }
    if (start < text.size()) put(TrimBlanks(text.substr(start)));
    if (minCount > 0 && count < static_cast<size_t>(minCount)) {
      const size_t padded = static_cast<size_t>(minCount);
      const size_t kept = std::min(padded, items.size());
      for (size_t i = count; i < kept; ++i) {
        if (!items[i].empty()) items[i].clear();
      }
      count = padded;
    }
  }
  items.resize(count);
}

std::vector<std::string> SplitArguments(std::string_view text, char separator, int minCount) {
  std::vector<std::string> items;
  SplitArguments(text, separator, minCount, items);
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
  if (!EndsWithBracket(text)) return std::string(text);
  return NameWithoutBlanks(text.substr(0, NameEnd(text)));
}

std::vector<std::string> ParseIndexedName(std::string_view text, char separator) {
  if (text.empty()) return {};
  if (!EndsWithBracket(text)) return {std::string(text)};
  std::vector<std::string> items{IndexedBaseName(text)};
  for (auto& index : SplitArguments(FirstBracketContent(text), separator, 0)) items.push_back(std::move(index));
  return items;
}

} // namespace vel
