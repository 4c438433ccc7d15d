/*
 * Converts between text and script integers and compares texts. ParseMagnitude reads sign,
 * notation and digits under a limit that its callers choose: ParseScriptInteger uses 64-bit
 * limits, and TextToInteger uses 32-bit ones after skipping leading blanks. MakeText stores a text
 * with the integer it reads as, and CompareTextNoCase orders texts byte by byte.
 */
#include "script/expression/return_value.h"

#include "base/sjis_text.h"

namespace vel {

TReturnValue TReturnValue::MakeText(std::string text) {
  const int32_t integer = TextToInteger(text);
  return {ValueKind::Text, integer, std::move(text)};
}

namespace {

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Sign, notation and magnitude of a script integer; the magnitude is bounded by
// the signed range for decimal and by `hexLimit` for hexadecimal.
struct TParsedInteger {
  bool negative = false;
  bool hex = false;
  uint64_t magnitude = 0;
};

std::optional<TParsedInteger> ParseMagnitude(std::string_view text, uint64_t decimalLimit, uint64_t hexLimit) {
  TParsedInteger n;
  size_t i = 0;
  // The sign must come before the hex prefix: "-$10" is -16, but in "$-10" the '-' is not a digit
  // and the text fails.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.negative = text[i++] == '-';
  if (i < text.size() && text[i] == '$') {
    n.hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    n.hex = true;
    i += 2;
  }
  // Empty text, or a sign or prefix with no digits after it, gives nothing.
  if (i == text.size()) return std::nullopt;
  const uint64_t base = n.hex ? 16 : 10;
  // A negative decimal may reach one past the positive limit, so "-2147483648" fits 32 bits; the
  // hex limit ignores the sign.
  const uint64_t limit = n.hex ? hexLimit : decimalLimit + (n.negative ? 1 : 0);
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], n.hex);
    if (digit < 0) return std::nullopt;
    // Checks before multiplying so the magnitude never overflows: with the 32-bit hex limit,
    // "$100000000" fails at its last 0 because 268435456 > 4294967295 / 16.
    if (n.magnitude > (limit - static_cast<uint64_t>(digit)) / base) return std::nullopt;
    n.magnitude = n.magnitude * base + static_cast<uint64_t>(digit);
  }
  return n;
}

} // namespace

std::optional<int64_t> ParseScriptInteger(std::string_view text) {
  const auto n = ParseMagnitude(text, INT64_MAX, UINT64_MAX);
  if (!n) return std::nullopt;
  // Negation in unsigned arithmetic: two's complement without overflow.
  const uint64_t bits = n->negative ? 0 - n->magnitude : n->magnitude;
  return static_cast<int64_t>(bits);
}

int32_t TextToInteger(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  const auto n = ParseMagnitude(text.substr(start), INT32_MAX, UINT32_MAX);
  if (!n) return 0;
  const uint32_t bits = static_cast<uint32_t>(n->magnitude);
  // A negative hex value wraps: "-$1" gives -1 and "-$FFFFFFFF" gives 1.
  return static_cast<int32_t>(n->negative ? 0 - bits : bits);
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
  size_t i = 0;
  bool trail = false;  // the byte at i is the second byte of a two-byte character
  for (; i < a.size() && i < b.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (!trail) {
      if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    }
    if (x != y) return x < y ? -1 : 1;
    // Here x equals y, so testing x covers both; a trail byte never sets trail again, so a
    // lead-byte value in the second position is not taken as a new lead byte.
    trail = !trail && IsSJISLeadByte(x);
  }
  // When one text is a prefix of the other, the shorter one sorts first.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

} // namespace vel
