/*
 * Exercises a Perl-style regular expression binding over Shift_JIS text: the match, substitute,
 * translate and split wrappers, how they fail, the result holder and the raw library entries. The
 * fixture loads the library once per suite for the wrappers, while the holder and library tests
 * construct their own TBregExpDLL. Cases are tables of pattern, text and expected result. They mix
 * in two-byte characters whose trail byte looks like an ASCII backslash or letter, to show that
 * matching works on characters rather than bytes.
 */
#include "platform/sjis.h"
#include "script/reader/regex_binding.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vel {
namespace {

using Strings = std::vector<std::string>;

// "ソ" and "表" end in the byte 0x5C (a backslash); "ハ" ends in 0x6E ("n").
const std::string& So() { return Sjis("ソ"); }
const std::string& Hyo() { return Sjis("表"); }

class RegExp : public testing::Test {
protected:
  // Every wrapper in this suite needs the library, so it is loaded once here and freed in
  // TearDownTestSuite.
  static void SetUpTestSuite() { ASSERT_TRUE(LoadBregExpDLL("DLL\\BREGEXP.dll")); }
  static void TearDownTestSuite() { FreeBregExpDLL(); }
};

TEST_F(RegExp, MatchGivesWholeMatchThenGroups) {
  struct Case {
    std::string pattern, text;
    Strings expected;
  };
  // An optional group that took no part gives an empty string, and no match gives an empty list;
  // m#..# and m{..} use other delimiters.
  const Case cases[] = {
      {"m/(\\w+)@(\\w+)/", "mail bob@host now", {"bob@host", "bob", "host"}},
      {"/B(x)?C/i", "abcd", {"bc", ""}},
      {"m#a/b#", "xa/b", {"a/b"}},
      {"m{a{2}}", "caaa", {"aa"}},
      {"m/z/", "abc", {}},
      // Characters, not bytes: "." takes a whole two-byte character.
      {"m/(.)(.)/", Hyo() + "a", {Hyo() + "a", Hyo(), "a"}},
      // The 0x5C ending "表" in a pattern is no escape: "表n" is not "表\n".
      {Sjis("m/表n/"), Sjis("代表n"), {Sjis("表n")}},
      // No match inside a character: neither the trail 0x5C nor the trail "n".
      {"m/\\\\/", So() + "a\\", {"\\"}},
      {"m/n./", Sjis("ハ") + "nX", {"nX"}},
      {"m/^.$/", Sjis("ハ"), {Sjis("ハ")}},
  };
  for (const Case& c : cases) EXPECT_EQ(RegExpMatch(c.pattern, c.text), c.expected) << c.pattern;
}

TEST_F(RegExp, SubstituteReplacesWithGroupReferences) {
  struct Case {
    std::string pattern, text, expected;
  };
  const Case cases[] = {
      {"s/a/b/", "aaa", "baa"},
      {"s/a/b/g", "aaa", "bbb"},
      {"s/A/b/gi", "aAa", "bbb"},
      {"s/(\\w+) (\\w+)/$2 \\1/", "hello world", "world hello"},
      {"s/(o)/${1}0$&/g", "foo", "fo0oo0o"},
      {"s{x}{y}", "axb", "ayb"},
      {"s/$/!/", "end", "end!"},
      {"s//-/g", "ab", "-a-b-"},
      {"s/q/r/", "none", "none"},
      {"s/a/\\$1\\\\/", "a", "$1\\"},
      {Sjis("s/表/ソ/g"), Sjis("表と表"), Sjis("ソとソ")},
      // A replacement ending "表n" keeps it: the 0x5C does not make a line break.
      {Sjis("s/x/表n/"), "x", Sjis("表n")},
      {Sjis("s/(.)ソ/[$1]/"), Sjis("aソ表ソ"), Sjis("[a]表ソ")},
      {Sjis("s/./*/g"), So() + Hyo(), "**"},
      // Translation texts go through the substitution entry.
      {"tr/a-c/A-C/", "abcd", "ABCd"},
      {"tr/a//d", "banana", "bnn"},
      {Sjis("y/表ソ/ソ表/"), Sjis("表ソa"), Sjis("ソ表a")},
  };
  for (const Case& c : cases) EXPECT_EQ(RegExpSubst(c.pattern, c.text), c.expected) << c.pattern;
  EXPECT_EQ(RegExpTrans("tr/ab/xy/", "abc"), "xyc");
}

TEST_F(RegExp, SplitFollowsPerl) {
  struct Case {
    std::string pattern, text;
    int limit;
    Strings expected;
  };
  // A positive limit caps the number of fields and keeps trailing empty ones. Limit 0 drops them,
  // so ",a,," gives only "" and "a".
  const Case cases[] = {
      {"/,/", "a,b,,c", 32, {"a", "b", "", "c"}},
      {"/,/", "a,b,c", 2, {"a", "b,c"}},
      {"/,/", ",a,,", 0, {"", "a"}},
      {"/,/", ",a,,", 32, {"", "a", "", ""}},
      {"m/\\s*/", " a b", 32, {"", "a", "b"}},
      {"//", Sjis("a表b"), 32, {"a", Hyo(), "b"}},
      {Sjis("/ソ/"), Sjis("表ソ表"), 32, {Hyo(), Hyo()}},
      {"/,/", "", 32, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RegExpSplit(c.pattern, c.text, c.limit), c.expected) << c.pattern;
}

TEST_F(RegExp, FailedOperationsLeaveTextAlone) {
  // Broken syntax, a stray flag, an unfinished pattern, no operator, a substitution and a reversed
  // tr range all give no match; the substitution loop below answers such input with the text
  // unchanged.
  for (const std::string pattern : {"m/(/", "m/a/q", "s/a/b", "xyz", "s/a/b/", "tr/z-a//"})
    EXPECT_TRUE(RegExpMatch(pattern, "a").empty()) << pattern;
  for (const std::string pattern : {"s/(/x/", "m/a/", "s/a", "tr/z-a/x/"})
    EXPECT_EQ(RegExpSubst(pattern, "a"), "a") << pattern;
  EXPECT_TRUE(RegExpSplit("s/,/x/", "a,b", 32).empty());
  // A pattern that backtracks without end fails instead of hanging.
  const std::string hard = std::string(40, 'a') + "!";
  // Over 40 letters and a final !, this nested quantifier backtracks explosively, and the text
  // comes back unchanged.
  EXPECT_EQ(RegExpSubst("s/^(\\w+\\s?)*$/x/", hard), hard);
  // A good pattern after a bad one is compiled afresh.
  EXPECT_EQ(RegExpMatch("m/a/", "a"), Strings{"a"});
}

TEST_F(RegExp, CachedRecordServesAlternatingTargets) {
  // The same pattern on texts of different lengths must find each new target's match.
  for (const std::string text : {"x1", "y22", "z333"})
    EXPECT_EQ(RegExpMatch("m/\\d+/", text), Strings{text.substr(1)});
}

TEST(RegExpBinding, OperationsWithoutTheLibraryChangeNothing) {
  // Frees the shared library so the wrappers run with nothing loaded.
  FreeBregExpDLL();
  EXPECT_TRUE(RegExpMatch("m/a/", "a").empty());
  EXPECT_TRUE(RegExpSplit("/,/", "a,b", 32).empty());
  EXPECT_EQ(RegExpSubst("s/a/b/", "a"), "a");
}

TEST(RegExpBinding, LoadFailuresAreReported) {
  EXPECT_FALSE(LoadBregExpDLL("DLL\\NoSuchLibrary.dll"));
  try {
    TBregExpDLL dll("DLL\\NoSuchLibrary.dll");
    FAIL();
  } catch (const EBregExpError& e) {
    EXPECT_EQ(std::string(e.what()), "Not Found BregExp.DLL \r\n(DLL\\NoSuchLibrary.dll)");
  }
  // A library without the entries (the line-replacement stand-in).
  try {
    TBregExpDLL dll("DLL\\TestScriptReplace.dll");
    FAIL();
  } catch (const EBregExpError& e) {
    EXPECT_EQ(std::string(e.what()), Sjis("関数(BMatch)の所得に失敗しました"));
  }
}

TEST(RegExpHolder, ItemsAreReadWithinTheResults) {
  TBregExpDLL dll("DLL\\BREGEXP.dll");
  // The .dll name given is served by a file named BREGEXP.so, and the version text mentions PCRE2.
  EXPECT_NE(dll.FileName().find("BREGEXP.so"), std::string::npos);
  EXPECT_NE(std::string(dll.BRegexpVersion()).find("PCRE2"), std::string::npos);
  TBRegExp holder(dll);
  EXPECT_EQ(holder.Count(), 0);
  EXPECT_THROW(holder.Item(0), EBregExpError);

  // Results point into the holder's own copy of the target, so they outlive it.
  {
    std::string text = "k=v";
    ASSERT_TRUE(holder.Match("m/(\\w)=(\\w)/", text));
    text.assign("garbage");
  }
  EXPECT_EQ(holder.Count(), 3);
  EXPECT_EQ(holder.Item(2), "v");
  // Valid indices run from 0 to Count() - 1; both 3 and -1 throw.
  EXPECT_THROW(holder.Item(3), EBregExpError);
  EXPECT_THROW(holder.Item(-1), EBregExpError);

  EXPECT_FALSE(holder.Match("m/q/", "abc"));
  // A failed match drops the earlier results.
  EXPECT_EQ(holder.ResultMode(), TBRegExp::kNoResults);
  EXPECT_THROW(holder.Item(0), EBregExpError);
}

TEST(RegExpLibrary, MessageBufferIsClearedAndAlwaysTerminated) {
  TBregExpDLL dll("DLL\\BREGEXP.dll");
  TBRegExpRecord* record = nullptr;
  char message[kBRegExpMessageSize];
  const std::string text = "abc";

  // The Z fill shows whether the call clears the buffer.
  std::memset(message, 'Z', sizeof message);
  EXPECT_EQ(dll.BMatch("m/b/", text.data(), text.data() + text.size(), &record, message), 1);
  EXPECT_EQ(message[0], 0);
  ASSERT_NE(record, nullptr);
  // The record keeps the pattern between parap and paraendp, and startp[0] points into the
  // caller's text at the b, offset 1.
  EXPECT_EQ(std::string(record->parap, record->paraendp), "m/b/");
  EXPECT_EQ(record->startp[0], text.data() + 1);

  std::memset(message, 'Z', sizeof message);
  const std::string longBad = "m/" + std::string(200, '(') + "/";
  // The 200 open parentheses fail to compile: the result is negative, the message is non-empty and
  // ends inside the buffer, and no record is made.
  EXPECT_LT(dll.BSplit(longBad.c_str(), text.data(), text.data() + text.size(), 0, &record, message), 0);
  EXPECT_GT(strnlen(message, sizeof message), 0u);
  EXPECT_LT(strnlen(message, sizeof message), sizeof message);
  EXPECT_EQ(record, nullptr);
  dll.BRegfree(record);
}

} // namespace
} // namespace vel
