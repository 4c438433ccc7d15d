/*
 * Parses integer text through one routine shared by both widths. The magnitude builds up in 64
 * unsigned bits with an overflow test before each digit, and the sign is applied afterwards.
 * Decimal is bounded by the signed range, allowing one more for the negative minimum. Hexadecimal
 * is bounded by the unsigned width and then reread as two's complement.
 */
#include "base/number_text.h"

#include <limits>

namespace vel {
namespace {

// Decimal is bounded by the signed range; hexadecimal by the unsigned width `hexLimit`.
std::optional<int64_t> ParseSigned(std::string_view text, uint64_t hexLimit, int64_t minValue, int64_t maxValue) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with no digits after it, or blank text, is rejected.
  if (i == text.size()) return std::nullopt;
  const uint64_t base = hex ? 16 : 10;
  // For int32 the decimal limit is 2147483647, or 2147483648 when negative, so "-2147483648"
  // parses and "2147483648" does not.
  const uint64_t limit = hex ? hexLimit : static_cast<uint64_t>(maxValue) + (negative ? 1 : 0);
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    uint64_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint64_t>(c - '0');
    else if (hex && c >= 'a' && c <= 'f') digit = static_cast<uint64_t>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F') digit = static_cast<uint64_t>(c - 'A' + 10);
    else return std::nullopt;
    // magnitude × base + digit ≤ limit holds exactly when magnitude ≤ (limit − digit) / base, so
    // the test never overflows.
    if (magnitude > (limit - digit) / base) return std::nullopt;
    magnitude = magnitude * base + digit;
  }
  // Example for int32: "$FFFFFFFF" gives 4294967295, which is above maxValue, so 4294967295 −
  // 4294967295 − 1 = −1.
  if (hex) {
    // Hexadecimal fills the unsigned width and is then read as two's complement.
    int64_t value = magnitude > static_cast<uint64_t>(maxValue)
                        ? static_cast<int64_t>(magnitude - hexLimit - 1)
                        : static_cast<int64_t>(magnitude);
    // Negated in unsigned arithmetic: the lowest value stays itself.
    if (negative) value = static_cast<int64_t>(0 - static_cast<uint64_t>(value));
    // Negation can carry a 32-bit value outside int32 in the 64-bit intermediate: "-$80000000"
    // becomes 2147483648 and is refused here.
    if (value < minValue || value > maxValue) return std::nullopt;
    return value;
  }
  // Negating maxValue + 1 as int64 would overflow for the 64-bit case, so the minimum is answered
  // directly.
  if (negative) return magnitude == static_cast<uint64_t>(maxValue) + 1 ? minValue : -static_cast<int64_t>(magnitude);
  return static_cast<int64_t>(magnitude);
}

} // namespace

std::optional<int32_t> ParseInt32(std::string_view text) {
  auto value = ParseSigned(text, std::numeric_limits<uint32_t>::max(), std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
  if (!value) return std::nullopt;
  // The value was already range-checked, so the narrowing keeps it unchanged.
  return static_cast<int32_t>(*value);
}

std::optional<int64_t> ParseInt64(std::string_view text) {
  return ParseSigned(text, std::numeric_limits<uint64_t>::max(), std::numeric_limits<int64_t>::min(),
                     std::numeric_limits<int64_t>::max());
}

} // namespace vel
