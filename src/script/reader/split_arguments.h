#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The argument splitter of the interpreter. Cuts `text` at `separator` where it
// stands outside braces, double quotes, parentheses and brackets; each item is
// trimmed. An empty item between two separators counts; nothing follows a
// separator that is the last byte, but blanks after it make one more, empty,
// item. The list is padded with empty items up to minCount, except for a text
// that trims to nothing, which gives an empty list.
std::vector<std::string> SplitArguments(std::string_view text, char separator, int minCount);
// The same into `items`, whatever they held before; their strings are reused
// so that a list kept from line to line needs no new storage.
void SplitArguments(std::string_view text, char separator, int minCount, std::vector<std::string>& items);

// Splits an indexed variable reference such as "a[i, 2]": item 0 is the name
// (up to the first brace, double quote, bracket or parenthesis, with blanks and
// control characters dropped), the following items are the index expressions of
// the first bracket group. A text that does not end with "]" gives itself alone,
// an empty text an empty list.
std::vector<std::string> ParseIndexedName(std::string_view text, char separator);

// Item 0 of ParseIndexedName, without splitting the indices.
std::string IndexedBaseName(std::string_view text);

// The text without bytes below 33 at both ends.
std::string_view TrimBlanks(std::string_view text);

} // namespace vel
