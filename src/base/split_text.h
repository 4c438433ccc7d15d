#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The field splitter of every text format (script lines, settings, lists).
// `sep` is one character (one or two bytes). Quotes and (), [], {} nest: a
// separator inside them does not split. CR LF always ends a field. With
// skipBlanks, blanks and TABs are dropped everywhere; with stopAtComment, "//"
// ends the scan. The list is padded with empty fields up to minCount.
std::vector<std::string> SplitText(std::string_view sep, std::string_view text, bool skipBlanks,
                                   bool stopAtComment, int minCount);

} // namespace vel
