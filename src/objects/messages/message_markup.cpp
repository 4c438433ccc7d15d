/*
 * Splits message markup into character and tag tokens, parses tag names and arguments, rewrites
 * line ends as tags and estimates text widths. Every walk steps by SJISCharSize, so a trail byte
 * is never taken for a bracket or a comma.
 */
#include "objects/messages/message_markup.h"

#include "base/sjis_text.h"

namespace vel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

TMarkupToken NextMarkupToken(std::string_view text, size_t pos) {
  if (text[pos] != '[') return {text.substr(pos, SJISCharSize(text, pos)), false};
  int32_t depth = 1;
  size_t i = pos + 1;
  while (i < text.size()) {
    char c = text[i];
    i += SJISCharSize(text, i);
    if (c == '[') ++depth;
    else if (c == ']' && --depth < 1) break;
  }
  return {text.substr(pos, i - pos), true};
}

TMarkupTag ParseMarkupTag(std::string_view tag) {
  while (!tag.empty() && IsBlank(tag.front())) tag.remove_prefix(1);
  while (!tag.empty() && IsBlank(tag.back())) tag.remove_suffix(1);
  // A tag of two bytes or fewer, such as "[]", keeps its brackets as the name. For "[p,1,2]", the
  // name is "p" and the args are "1" and "2".
  if (tag.size() > 2) tag = tag.substr(1, tag.size() - 2);
  // Starts with one item, so the name exists even when the tag is empty.
  std::vector<std::string> items(1);
  int32_t depth = 0;
  for (size_t i = 0; i < tag.size();) {
    size_t length = SJISCharSize(tag, i);
    char c = tag[i];
    if (c == '[') ++depth;
    else if (c == ']') --depth;
    if (c == ',' && depth <= 0) items.emplace_back();
    else items.back().append(tag.substr(i, length));
    i += length;
  }
  TMarkupTag result;
  result.name = std::move(items.front());
  result.args.assign(std::make_move_iterator(items.begin() + 1), std::make_move_iterator(items.end()));
  return result;
}

std::string MessageLineBreaksToTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\r') {
      out += "[n]";
      // CR LF counts as a single break. A lone LF is copied as it is.
      i += i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    size_t length = SJISCharSize(text, i);
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

int64_t MarkupTextWidth(std::string_view text, int32_t charWidth, int32_t pitchX) {
  int64_t width = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length = SJISCharSize(text, i);
    // Example with a width of 32 and a pitch of 2: "ab" followed by one two-byte character gives
    // 18 + 18 + 34 = 70.
    width += (length == 2 ? int64_t(charWidth) : int64_t(charWidth / 2)) + pitchX;
    i += length;
  }
  return width;
}

} // namespace vel
