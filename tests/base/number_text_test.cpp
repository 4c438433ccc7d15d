/*
 * Checks ParseInt32 and ParseInt64: optional leading spaces and sign, decimal or "$" or "0x" hex,
 * nullopt for anything else or out of range, and the fallback value of the Def forms.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(NumberText, ReadsDecimalAndDollarHexWithinRange) {
  // Hex may fill every bit and wrap to a negative value, while decimal must fit the signed range,
  // and trailing spaces fail.
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"42", 42},
      {"  -7", -7},
      {"+5", 5},
      {"$1F", 31},
      {"$ff8000", 0xFF8000},
      {"0x10", 16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
      {"12 ", std::nullopt},
      {"1.5", std::nullopt},
      {"", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, SixtyFourBitFormsAndDefaults) {
  EXPECT_EQ(ParseInt64("4294967296"), 4294967296LL);
  EXPECT_EQ(ParseInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(ParseInt64("-9223372036854775808"), INT64_MIN);
  // A sign before "$" negates the hex value, so 2^63 gives INT64_MIN.
  EXPECT_EQ(ParseInt64("-$8000000000000000"), INT64_MIN);
  EXPECT_EQ(ParseInt64("9223372036854775808"), std::nullopt);
  EXPECT_EQ(StrToIntDef("x", 46), 46);
  EXPECT_EQ(StrToInt64Def("", 46203), 46203);
}

} // namespace
} // namespace vel
