#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// What a TReturnValue holds.
enum class ValueKind : uint8_t {
  Integer = 0,
  Text = 1,
  Object = 2,  // the text is an object name
  Token = 3,   // a literal or name not yet resolved
  None = 4,    // undefined, or a failed evaluation
};

// The value of an expression, of a command result or of a variable element.
// Every value carries both parts: an integer has its decimal text, a text the
// integer it reads as (TextToInteger).
struct TReturnValue {
  ValueKind kind = ValueKind::None;
  int32_t integer = 0;
  std::string text;

  static TReturnValue MakeInteger(int32_t value) { return {ValueKind::Integer, value, std::to_string(value)}; }
  static TReturnValue MakeText(std::string text);
  static TReturnValue MakeObject(std::string name) { return {ValueKind::Object, 0, std::move(name)}; }
  static TReturnValue MakeToken(std::string text) { return {ValueKind::Token, 0, std::move(text)}; }

  bool IsNone() const { return kind == ValueKind::None; }
};

// A script integer: an optional sign, then decimal digits, or hexadecimal digits
// after "$" or "0x"/"0X", and nothing else. Decimal values must fit 64 signed bits,
// hexadecimal ones 64 bits (read as two's complement). Nothing for any other text.
std::optional<int64_t> ParseScriptInteger(std::string_view text);

// The integer a text reads as: leading blanks skipped, then a script integer that
// fits 32 bits (hexadecimal up to 0xFFFFFFFF, read as two's complement); 0 otherwise.
int32_t TextToInteger(std::string_view text);

// Orders two texts without regard to the case of ASCII letters (never touching the
// second byte of a Shift-JIS character): <0, 0 or >0.
int CompareTextNoCase(std::string_view a, std::string_view b);

} // namespace vel
