/*
 * Tests TNameValueList: splitting text into lines, loading from a stream's current position,
 * finding values by name in any case, and SetValue's update, append and remove.
 */
#include "base/name_value_list.h"
#include "base/stream.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using Lines = std::vector<std::string>;

TEST(NameValueList, SplitsAtEveryLineBreakKind) {
  // CR, LF and CRLF each end a line, and a final break adds no empty line, but a lone "\r\n" is
  // one empty line.
  const struct {
    const char* text;
    Lines lines;
  } cases[] = {
      {"a=1\r\nb=2\r\n", {"a=1", "b=2"}},
      {"a=1\nb=2", {"a=1", "b=2"}},
      {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
      {"", {}},
      {"\r\n", {""}},
  };
  for (const auto& c : cases) {
    TNameValueList list;
    list.SetText(c.text);
    EXPECT_EQ(list.Lines(), c.lines) << c.text;
  }
}

TEST(NameValueList, LoadsFromTheStreamPositionAndReplacesTheLines) {
  TNameValueList list;
  list.Add("old=1");
  TMemoryStream stream("skip\r\nkey=v\r\n", 13);
  // Loading starts at position 6, past "skip\r\n", and replaces the old lines; a null stream
  // changes nothing.
  stream.SetPosition(6);
  list.LoadFromStream(&stream);
  EXPECT_EQ(list.Lines(), Lines{"key=v"});
  list.LoadFromStream(nullptr);
  EXPECT_EQ(list.Lines(), Lines{"key=v"});
}

TEST(NameValueList, FindsTheFirstLineByNameInAnyCase) {
  TNameValueList list;
  list.SetText("// comment\r\nTitle=a=b\r\ntitle=second\r\nnoequals\r\n" + Sjis("名前") + "=x\r\n Key=spaced\r\n");
  // The value is everything after the first "=". A line without "=" has no value, and the leading
  // space makes " Key" a different name.
  EXPECT_EQ(list.Value("TITLE"), "a=b");
  EXPECT_EQ(list.Value(Sjis("名前")), "x");
  EXPECT_EQ(list.Value("noequals"), "");
  EXPECT_EQ(list.Value("Key"), "");
  EXPECT_EQ(list.IndexOfName("missing"), -1);
}

TEST(NameValueList, SetValueUpdatesInPlaceAppendsOrRemovesEveryLineOfTheName) {
  TNameValueList list;
  list.SetText("a=1\r\n// keep\r\nB=2\r\nb=3\r\n");
  list.SetValue("A", "9");
  list.SetValue("c", "4");
  // The updated line takes the name as given ("A"), a new name is appended, and Text ends each
  // line with CRLF; an empty value then removes every line of that name.
  EXPECT_EQ(list.Text(), "A=9\r\n// keep\r\nB=2\r\nb=3\r\nc=4\r\n");
  list.SetValue("b", "");
  EXPECT_EQ(list.Lines(), (Lines{"A=9", "// keep", "c=4"}));
  EXPECT_EQ(list.Value("b"), "");
}

} // namespace
} // namespace vel
