#include "platform/sjis.h"
#include "script/reader/split_arguments.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using Items = std::vector<std::string>;

struct SplitCase {
  std::string text;
  char separator;
  int minCount;
  Items expected;
};

TEST(SplitArguments, CutsOnlyOutsideBracesQuotesAndBrackets) {
  const SplitCase cases[] = {
      {"a, b ,c", ',', 0, {"a", "b", "c"}},
      {"a,,b,", ',', 0, {"a", "", "b"}},              // nothing after a final separator
      {"a,b, ", ',', 0, {"a", "b", ""}},              // ... unless blanks follow it
      {"{a,b},c", ',', 0, {"{a,b}", "c"}},
      {"\"a,b\",c", ',', 0, {"\"a,b\"", "c"}},
      {"f(a,b),x[1,2]", ',', 0, {"f(a,b)", "x[1,2]"}},
      {"\"{\",a", ',', 0, {"\"{\",a"}},               // braces count inside quotes too
      {"{\"},a", ',', 0, {"{\"}", "a"}},              // quotes inside braces do not toggle
      {"a", ',', 3, {"a", "", ""}},
      {"   ", ',', 9, {}},
      {"", ',', 2, {}},
      {Sjis("ソ") + "\\b", '\\', 0, {Sjis("ソ"), "b"}},  // a trail byte is never a separator
  };
  for (const auto& c : cases) EXPECT_EQ(SplitArguments(c.text, c.separator, c.minCount), c.expected) << c.text;

  // A list kept from line to line gives the same items, whatever it held before.
  const Items leftovers[] = {{}, {"a"}, {std::string(40, 'x'), "", "b", "c", "d", "e", "f", "g", "h", "i", "j"}};
  for (const auto& before : leftovers) {
    for (const auto& c : cases) {
      Items items = before;
      SplitArguments(c.text, c.separator, c.minCount, items);
      EXPECT_EQ(items, c.expected) << c.text << " after " << before.size() << " items";
    }
  }
}

TEST(ParseIndexedName, SplitsTheNameFromTheFirstBracketGroup) {
  const std::pair<std::string, Items> cases[] = {
      {"a[1, 2]", {"a", "1", "2"}},
      {" na me [x]", {"name", "x"}},
      {"a[b[1],2]", {"a", "b[1]", "2"}},
      {"a[1][2]", {"a", "1"}},
      {"a[]", {"a"}},
      {"abc", {"abc"}},
      {Sjis("‐"), {Sjis("‐")}},  // ends in the byte of "]", but as a trail byte
      {"", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseIndexedName(text, ','), expected) << text;
}

} // namespace
} // namespace vel
