/*
 * Checks Shift-JIS conversion in both directions, including refusal of truncated or unmappable
 * input, and that Sjis returns one cached string per literal. It also checks that a test clock
 * installed as the clock source drives NowMs.
 */
#include "platform/clock.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(ShiftJis, ConvertsWithTheMicrosoftMapping) {
  // "～" is 81 60 and "－" is 81 7C in code page 932; "ソ" has the trail byte 5C.
  EXPECT_EQ(Sjis("～－ソ"), "\x81\x60\x81\x7C\x83\x5C");
  EXPECT_EQ(*SjisToUtf8("\x83\x5C\x81\x60"), "ソ～");
  EXPECT_EQ(*SjisToUtf8("abc"), "abc");
  EXPECT_FALSE(SjisToUtf8("\x81"));
  EXPECT_FALSE(Utf8ToSjis("\xF0\x9F\x98\x80"));
}

TEST(ShiftJis, CachedTextIsConvertedOnce) {
  const std::string& first = Sjis("表示");
  const std::string& second = Sjis("表示");
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first, "\x95\x5C\x8E\xA6");
}

TEST(Clock, TestClockReplacesTheRealOne) {
  TTestClock clock(1000);
  SetClockSource(&clock);
  EXPECT_EQ(NowMs(), 1000u);
  // SleepMs advances the test clock instead of waiting: 1000, plus 16 from the sleep and 4 from
  // Advance, gives 1020.
  SleepMs(16);
  clock.Advance(4);
  EXPECT_EQ(NowMs(), 1020u);
  SetClockSource(nullptr);
  const uint64_t before = NowMs();
  SleepMs(2);
  EXPECT_GE(NowMs(), before + 2);
}

} // namespace
} // namespace vel
