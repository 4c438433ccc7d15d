/*
 * Converts short strings to and from other forms: hex text with the low nibble first, a four-byte
 * tag, a boolean and a position-weighted byte-sum hash. The functions are independent of one
 * another, and HexDigit is the only helper they share.
 */
#include "base/text_codes.h"

#include "platform/paths.h"

namespace vel {

std::string HexEncode(std::string_view s) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char b : s) {
    // The low nibble goes out before the high one, so 'a' (0x61) becomes "16".
    out += digits[b & 15];
    out += digits[b >> 4];
  }
  return out;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // A character that is not a hex digit reads as 0, so decoding never fails.
  return 0;
}
} // namespace

std::string HexDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size() / 2);
  // An odd last character is dropped: "162" decodes to "a".
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    out += static_cast<char>(HexDigit(s[i]) | (HexDigit(s[i + 1]) << 4));
  return out;
}

int32_t StrToTag(std::string_view s) {
  uint32_t tag = 0;
  for (size_t i = 0; i < s.size() && i < 4; ++i) tag |= (static_cast<uint32_t>(s[i]) & 127u) << (8 * i);
  return static_cast<int32_t>(tag);
}

bool StrToBool(std::string_view s, bool defaultValue) {
  const std::string lower = AsciiLower(s);
  if (lower == "true") return true;
  if (lower == "false") return false;
  return defaultValue;
}

uint32_t StringHash(std::string_view s) {
  uint32_t hash = 0;
  for (size_t i = 0; i < s.size(); ++i)
    hash += static_cast<uint32_t>(static_cast<unsigned char>(s[i])) * ((i + 1) & 255u);
  return hash;
}

} // namespace vel
