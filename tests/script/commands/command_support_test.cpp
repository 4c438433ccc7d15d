/*
 * Tests the helpers that script commands share: stripping bracket tags, cutting Shift-JIS text to
 * a byte count, formatting one value with a printf-like specifier, checking save file names,
 * swapping object contents, finding an actor list by name, and padding string lists. Many cases
 * use Sjis literals so that two-byte characters whose second byte looks like ASCII punctuation are
 * covered, since a byte-by-byte scan would misread them.
 */
#include "base/system_data.h"
#include "objects/text_objects.h"
#include "platform/sjis.h"
#include "script/commands/command_support.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using Strings = std::vector<std::string>;

// Nested brackets go whole: in a[b[c]d]e only a and e remain, because text is kept only at depth
// 0; an unclosed bracket drops everything after it.
TEST(RemoveBracketTags, DropsWhatStandsInBrackets) {
  struct Case {
    std::string text, result;
  };
  // "ー" is 0x81 0x5B and "ン" 0x83 0x93: a second byte is never a bracket.
  const Case cases[] = {
      {Sjis("[rb,漢字,かんじ]の話"), Sjis("の話")},
      {"a[b[c]d]e", "ae"},
      {Sjis("ー章"), Sjis("ー章")},
      // A stray "]" keeps the rest of the text; the depth never goes below 0.
      {"a]b[c]d", "abd"},
      {"]]x[y]z", "xz"},
      {"open[rest", "open"},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveBracketTags(c.text), c.result) << c.text;
}

// A cut that would end inside a two-byte character stops before it: 5 bytes of three such
// characters keep 4, and "a" plus one character cut at 2 keeps 1.
TEST(CutToBytes, NeverSplitsATwoByteCharacter) {
  EXPECT_EQ(CutToBytes("abcdef", 4), "abcd");
  EXPECT_EQ(CutToBytes(Sjis("あいう"), 5), Sjis("あい"));
  EXPECT_EQ(CutToBytes("a" + Sjis("あ"), 2), "a");
  EXPECT_EQ(CutToBytes("abc", 10), "abc");
}

TEST(FormatScriptValue, AppliesOneSpecifierToTheValue) {
  // As %x and %u, -42 is read as a 32-bit unsigned value, 4294967296 - 42 = 4294967254, which is
  // FFFFFFD6 in hex; %.3s keeps 2 bytes so that "あ" is not split.
  const TReturnValue number = TReturnValue::MakeInteger(-42);
  const TReturnValue text = TReturnValue::MakeText(Sjis("あいう"));
  struct Case {
    std::string format;
    const TReturnValue& value;
    std::optional<std::string> result;
  };
  // A nullopt result marks a format that is refused as a whole: more than one value, a mismatched
  // type, an unsupported conversion, a star width, a lone percent sign, an index other than 0, or
  // an oversized width.
  const Case cases[] = {
      {"HP:%d/100", number, "HP:-42/100"},
      {"[%5d][%-5d][%.4d]", number, std::nullopt},  // one value only
      {"[%5d]", number, "[  -42]"},
      {"[%-5d]", number, "[-42  ]"},
      {"[%.5d]", number, "[-00042]"},
      {"[%05d]", number, "[  -42]"},  // no zero flag: "05" is a width
      {"%x", number, "FFFFFFD6"},
      {"%.4X", TReturnValue::MakeInteger(255), "00FF"},
      {"%u", number, "4294967254"},
      {"%d%%", TReturnValue::MakeInteger(5), "5%"},
      {"%d %0:d", TReturnValue::MakeInteger(7), "7 7"},
      {"%1:d", number, std::nullopt},
      {"<%s>", text, Sjis("<あいう>")},
      {"<%.3s>", text, Sjis("<あ>")},  // cut on a character boundary
      {"<%8s>", text, Sjis("<  あいう>")},
      {"%s", number, std::nullopt},
      {"%d", text, std::nullopt},
      {"%f", number, std::nullopt},
      {"%n", number, std::nullopt},
      {"%*d", number, std::nullopt},
      {"%", number, std::nullopt},
      {"%99999999d", number, std::nullopt},
      {"no specifier", number, "no specifier"},
      // A two-byte character whose second byte is "%" is no specifier.
      {"\x81\x25" "%d", TReturnValue::MakeInteger(1), "\x81\x25" "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatScriptValue(c.format, c.value), c.result) << c.format;
}

// Names with a slash, a backslash, a drive colon or ".." anywhere are refused, but a 0x5C trail
// byte inside a two-byte character does not count as a backslash.
TEST(IsPlainFileName, RefusesNamesThatLeaveTheFolder) {
  // "表" and "ソ" end in the byte 0x5C, a backslash.
  for (const std::string& name : Strings{"save01.svd", "QuickSaveData.svd", "a.b.c", Sjis("表.svd"), Sjis("ソ1")})
    EXPECT_TRUE(IsPlainFileName(name)) << name;
  for (const std::string& name : Strings{"..\\x.svd", "sub\\x.svd", "sub/x.svd", "C:x.svd", "..", "a..svd"})
    EXPECT_FALSE(IsPlainFileName(name)) << name;
}

TEST(SwapObjects, ExchangesTheContentsOfTwoObjectsOfOneKind) {
  TVelObjectDataStringList a("a");
  TVelObjectDataStringList b("b");
  a.Lines() = {"1", "2"};
  b.Lines() = {"x"};
  // Only the contents move; each object keeps its own name.
  ASSERT_TRUE(SwapObjects(a, b));
  EXPECT_EQ(a.Lines(), std::vector<std::string>{"x"});
  EXPECT_EQ(b.Lines(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(a.Name(), "a");

  TVelObjectMath other("m");
  // Objects of different kinds are not swapped, and a is left unchanged.
  EXPECT_FALSE(SwapObjects(a, other));
  EXPECT_EQ(a.Lines(), std::vector<std::string>{"x"});
}

TEST(ActorIndexFromName, FindsTheListHoldingTheNameOrAStar) {
  // ActorNames is global configuration, so the test saves it and restores it at the end.
  const auto saved = SystemConfig.ActorNames;
  SystemConfig.ActorNames = {};
  SystemConfig.ActorNames[4] = {"Alice"};
  // The match ignores case, and no match gives -1; once a list holds "*", that list is returned
  // for Bob.
  EXPECT_EQ(ActorIndexFromName("ALICE"), 4);
  EXPECT_EQ(ActorIndexFromName("Bob"), -1);
  SystemConfig.ActorNames[1] = {"*"};
  EXPECT_EQ(ActorIndexFromName("Bob"), 1);
  SystemConfig.ActorNames = saved;
}

TEST(PadStringList, AppendsEmptyItemsUpToTheCount) {
  std::vector<std::string> list{"a"};
  PadStringList(list, 3);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "", ""}));
  // A count below the list's size leaves the list as it is.
  PadStringList(list, 1);
  EXPECT_EQ(list.size(), 3u);
}

} // namespace
} // namespace vel
