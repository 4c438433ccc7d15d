/*
 * Checks Shift-JIS text routines, field splitting, hex and tag codes, kana width conversion,
 * line-break character sets and 32-bit colour arithmetic. Sjis() supplies the Shift-JIS bytes of
 * each literal, so results are compared byte for byte.
 */
#include "base/color.h"
#include "base/kana_width.h"
#include "base/sjis_text.h"
#include "base/split_text.h"
#include "base/text_codes.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using Fields = std::vector<std::string>;

TEST(SJIS, CountsCopiesAndFindsWholeCharacters) {
  const std::string three = Sjis("日本語");
  EXPECT_EQ(SJISLength(three), 3);
  EXPECT_EQ(SJISLength(""), 0);
  // A lead byte with no trail byte at the end of the text still counts as one character.
  EXPECT_EQ(SJISLength("a\x81"), 2);
  // SJISCopy takes a 1-based start and a count in characters, and a count past the end stops at
  // the end.
  EXPECT_EQ(SJISCopy(three, 2, 1), Sjis("本"));
  EXPECT_EQ(SJISCopy("a" + three, 1, 2), "a" + Sjis("日"));
  EXPECT_EQ(SJISCopy(three, 1, INT32_MAX), three);
  EXPECT_EQ(SJISCopy(three, 3, INT32_MAX), Sjis("語"));
  // SJISPos gives the 1-based character position of the match, or 0 when there is none.
  EXPECT_EQ(SJISPos(Sjis("語"), three), 3);
  EXPECT_EQ(SJISPos("x", three), 0);
  // "ソ" ends in 0x5C; a search for a backslash must not stop inside it.
  EXPECT_EQ(SJISPos("\\", Sjis("ソ") + "\\"), 2);
}

TEST(SJIS, LowerCasesAsciiOnlyAndNeverATrailByte) {
  // "ア" is 83 41: its trail byte is 'A' and must survive.
  EXPECT_EQ(SJISLowerCase("StartUp.S" + Sjis("ア")), "startup.s" + Sjis("ア"));
  EXPECT_TRUE(SJISSameText("@@Top", "@@TOP"));
  // ア is 83 41 and this text 83 61: the trail bytes differ only in ASCII case, yet the texts
  // differ, so only ASCII characters are compared without case.
  EXPECT_FALSE(SJISSameText(Sjis("ア"), "\x83\x61"));
}

struct SplitCase {
  const char* text;
  bool skipBlanks;
  bool stopAtComment;
  int minCount;
  Fields expected;
};

// Empty fields are kept, a trailing separator gives a trailing empty field, separators inside
// brackets or double quotes do not split, and minCount pads with empty fields. With skipBlanks,
// blanks go even inside quotes; with stopAtComment, // ends the text. CR LF ends a field even
// inside brackets, a lone CR does not, and empty text gives no fields.
TEST(SplitText, FollowsQuotesBracketsLinesAndComments) {
  const SplitCase cases[] = {
      {"a,,b", false, false, 0, {"a", "", "b"}},
      {"a,b,", false, false, 0, {"a", "b", ""}},
      {"x(a,b),y", false, false, 0, {"x(a,b)", "y"}},
      {"\"a,b\",c", false, false, 0, {"\"a,b\"", "c"}},
      {"a", false, false, 5, {"a", "", "", "", ""}},
      {"a b,\" c\"", true, false, 0, {"ab", "\"c\""}},
      {"a,b//,c", false, true, 0, {"a", "b"}},
      {"a\r\nb\rc", false, false, 0, {"a", "b\rc"}},
      {"(a\r\nb)", false, false, 0, {"(a", "b)"}},
      {"", false, false, 0, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitText(",", c.text, c.skipBlanks, c.stopAtComment, c.minCount), c.expected) << c.text;
}

TEST(SplitText, TreatsTrailBytesAsPartOfTheirCharacter) {
  // "ソ" is 83 5C: with the backslash as separator it must not split.
  EXPECT_EQ(SplitText("\\", Sjis("ソ") + "\\b", false, false, 0), (Fields{Sjis("ソ"), "b"}));
  // A two-byte separator splits only on whole characters.
  EXPECT_EQ(SplitText(Sjis("、"), Sjis("あ、い"), false, false, 0), (Fields{Sjis("あ"), Sjis("い")}));
}

TEST(TextCodes, HexTagBoolAndHash) {
  // Each byte is written low digit first: 'a' is 0x61, written "16". An odd last digit is dropped,
  // and "zz" decodes to one zero byte.
  EXPECT_EQ(HexEncode("abc"), "162636");
  EXPECT_EQ(HexDecode("162636"), "abc");
  EXPECT_EQ(HexDecode("f6f"), "o");
  EXPECT_EQ(HexDecode("zz"), std::string(1, '\0'));
  EXPECT_EQ(HexText(HexText("\x01\xFF", false), true), "\x01\xFF");
  // StrToTag packs the first four bytes little-endian, so "abcde" gives 0x64636261; a byte 0xE1
  // comes out as 0x61.
  EXPECT_EQ(StrToTag("abcde"), 0x64636261);
  EXPECT_EQ(StrToTag("\xE1"), 0x61);
  // Case is ignored, and an unrecognised text gives the default.
  EXPECT_TRUE(StrToBool("tRuE", false));
  EXPECT_FALSE(StrToBool("FALSE", true));
  EXPECT_TRUE(StrToBool("yes", true));
  // The hash is the sum of each byte times its 1-based position: 97·1 + 98·2 + 99·3 = 590.
  EXPECT_EQ(StringHash("abc"), 590u);
  EXPECT_EQ(StringHash(""), 0u);
  // Positions wrap at 256: the 256th byte is multiplied by 0.
  EXPECT_EQ(StringHash(std::string(255, '\0') + "z"), 0u);
}

TEST(KanaWidth, ConvertsBothWaysWithVoicedMarks) {
  EXPECT_EQ(HalfToFullWidth(Sjis("ｶﾞ")), Sjis("ガ"));
  EXPECT_EQ(HalfToFullWidth(Sjis("ﾊﾟﾊﾞﾊ")), Sjis("パバハ"));
  // ASCII goes to its full-width form and the backslash to the full-width yen sign.
  EXPECT_EQ(HalfToFullWidth("a\\,.'"), Sjis("ａ￥、．’"));
  EXPECT_EQ(HalfToFullWidth("\t" + Sjis("漢")), Sjis("　漢"));
  EXPECT_EQ(FullToHalfWidth(Sjis("ガ")), Sjis("ｶﾞ"));
  EXPECT_EQ(FullToHalfWidth(Sjis("ポＡ１")), Sjis("ﾎﾟA1"));
  // A character with no half-width form comes out as a space.
  EXPECT_EQ(FullToHalfWidth(Sjis("漢") + "x"), " x");
}

TEST(KanaWidth, LineBreakSets) {
  EXPECT_TRUE(IsLineStartForbidden(Sjis("。")));
  EXPECT_TRUE(IsLineStartForbidden("?"));
  EXPECT_FALSE(IsLineStartForbidden(Sjis("あ")));
  EXPECT_TRUE(IsLineEndForbidden(Sjis("「")));
  EXPECT_FALSE(IsLineEndForbidden(Sjis("」")));
}

TEST(Color, ChannelWiseRoutines) {
  // The third argument weights the second colour from 0 to 255: 255 gives it whole, 0 gives the
  // first, and 128 between 0 and 0xFF gives 0x80 in every channel.
  EXPECT_EQ(ColorBlend(0xFF000000, 0x00FFFFFF, 255), 0x00FFFFFFu);
  EXPECT_EQ(ColorBlend(0xFF000000, 0x00FFFFFF, 0), 0xFF000000u);
  EXPECT_EQ(ColorBlend(0x00000000, 0xFFFFFFFF, 128), 0x80808080u);
  // Channels multiply as a·b/255, so 0xFF with 0x80 gives 0x80; ColorAdd clamps each channel at
  // 0xFF, as 0x80 + 0x90 shows.
  EXPECT_EQ(ColorMultiply(0xFF80FF00, 0x80FF8080), 0x80808000u);
  EXPECT_EQ(ColorAdd(0x80808080, 0x90100000), 0xFF908080u);
  // The result swaps the first and third bytes of the colour and puts 0x02 in the top byte.
  EXPECT_EQ(RGBToPaletteColor(0x00123456), 0x02563412u);
}

} // namespace
} // namespace vel
