/*
 * Checks the message markup helpers against tables of cases. The helpers split text into single
 * characters or whole bracketed tags, parse a tag into a name and arguments, turn carriage returns
 * into line-break tags, and measure text width. Each case feeds one input, and the input is
 * streamed into the failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/messages/message_markup.h"
#include "platform/sjis.h"

namespace vel {
namespace {

// Each token is read from offset 0. A nested tag is one token up to its matching close bracket,
// and an unclosed tag runs to the end of the text. A lone lead byte of a double-byte character
// comes back as a one-byte token that is not a tag.
TEST(MessageMarkupTest, TokensAreCharactersOrWholeNestedTags) {
  struct Case {
    std::string text;
    std::string token;
    bool isTag;
  } cases[] = {
      {"ab", "a", false},
      {Sjis("漢a"), Sjis("漢"), false},
      {"[p,1,2]x", "[p,1,2]", true},
      {"[pc,[c,$ff]a]b", "[pc,[c,$ff]a]", true},
      {"[p,1", "[p,1", true},
      // The trail bytes of these characters are "]" and "[": they are not brackets.
      {Sjis("[pc,ゾゼ]x"), Sjis("[pc,ゾゼ]"), true},
      {std::string("\x82", 1), std::string("\x82", 1), false},
  };
  for (const Case& c : cases) {
    TMarkupToken token = NextMarkupToken(c.text, 0);
    EXPECT_EQ(std::string(token.text), c.token) << c.text;
    EXPECT_EQ(token.isTag, c.isTag) << c.text;
  }
}

// Commas inside nested brackets stay part of the argument, and whitespace around the tag is
// dropped. An empty argument after a comma is kept as "". "[]" gives its whole text as the name,
// with no arguments.
TEST(MessageMarkupTest, TagsSplitIntoNameAndArgumentsOutsideNestedBrackets) {
  struct Case {
    std::string tag;
    std::string name;
    std::vector<std::string> args;
  } cases[] = {
      {" [s,10,20]\t", "s", {"10", "20"}},
      {"[n]", "n", {}},
      {"[c,]", "c", {""}},
      {"[pc,[c,$ff,1]x,y]", "pc", {"[c,$ff,1]x", "y"}},
      {Sjis("[rb,漢字,かんじ]"), "rb", {Sjis("漢字"), Sjis("かんじ")}},
      {"[]", "[]", {}},
  };
  for (const Case& c : cases) {
    TMarkupTag tag = ParseMarkupTag(c.tag);
    EXPECT_EQ(tag.name, c.name) << c.tag;
    EXPECT_EQ(tag.args, c.args) << c.tag;
  }
}

// A "\r\n" pair and a lone "\r" each become one "[n]", so "\r\r\n" gives two. A bare "\n" is left
// alone.
TEST(MessageMarkupTest, CarriageReturnsBecomeLineBreakTagsWithoutLosingBytes) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"a\r\nb", "a[n]b"},
      {"a\rb", "a[n]b"},
      {"a\r", "a[n]"},
      {"a\r\r\nb", "a[n][n]b"},
      {"a\nb", "a\nb"},
      {Sjis("漢\r\n字"), Sjis("漢[n]字")},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageLineBreaksToTags(c.text), c.expected) << c.text;
}

// The expected values fit this rule: a double-byte character counts its size plus the pitch, 32 +
// 2 = 34, and a single byte counts half the size plus the pitch, 16 + 2 = 18. For "abc" with size
// 21 and pitch 0, the half rounds down to 10, so 3 × 10 = 30. Empty text is 0 whatever the pitch.
TEST(MessageMarkupTest, TextWidthCountsSingleBytesAsHalfCharacters) {
  EXPECT_EQ(MarkupTextWidth(Sjis("漢a"), 32, 2), 34 + 18);
  EXPECT_EQ(MarkupTextWidth("abc", 21, 0), 30);
  EXPECT_EQ(MarkupTextWidth("", 21, 5), 0);
}

} // namespace
} // namespace vel
