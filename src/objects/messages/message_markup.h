#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// One token of marked-up message text: a character (one or two bytes) or a
// whole tag with its brackets.
struct TMarkupToken {
  std::string_view text;
  bool isTag = false;
};

// The token starting at `pos` (pos < text.size()). A tag runs from "[" to the
// matching "]" (brackets nest); an unclosed tag takes the rest of the text.
// Tags are walked by characters, so a trail byte never counts as a bracket.
TMarkupToken NextMarkupToken(std::string_view text, size_t pos);

// A parsed tag: its name and its arguments (the items after the name).
struct TMarkupTag {
  std::string name;
  std::vector<std::string> args;
};

// Trims blanks, drops the brackets (when the tag is longer than 2 bytes) and
// splits on the commas that are not inside nested brackets.
TMarkupTag ParseMarkupTag(std::string_view tag);

// The line ends of script text as markup: a carriage return becomes "[n]" and a
// line feed right after it is dropped; every other byte is kept.
std::string MessageLineBreaksToTags(std::string_view text);

// The width "pc" and "pr" reserve for a text: character w + pitch x for each
// two-byte character, character w / 2 + pitch x for each single byte.
int64_t MarkupTextWidth(std::string_view text, int32_t charWidth, int32_t pitchX);

} // namespace vel
