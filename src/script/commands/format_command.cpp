/*
 * Formats one script value through a printf-like format for the fmt command. FormatScriptValue
 * walks the format one Shift JIS character at a time, copies plain text, turns "%%" into "%" and
 * hands each specifier to ParseFormatSpec and then FormatPiece. Every specifier must refer to
 * argument 0, the single value. DoFormatCommand takes items in pairs from item 1, a format and
 * then its value, and joins the pieces.
 */
#include "base/budget.h"
#include "base/sjis_text.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

#include <algorithm>
#include <cstdio>

namespace vel {

namespace {

// Widths and precisions beyond this fail the format rather than make huge texts.
constexpr int kMaxFormatWidth = 4096;

// One specifier after its "%".
struct TFormatSpec {
  int argumentIndex = -1;  // -1: the next argument
  bool leftAlign = false;
  int width = 0;
  int precision = -1;  // -1: none
  char type = 0;
};

// Reads decimal digits at `pos`; nothing when there are none. A number past
// kMaxFormatWidth reads as kMaxFormatWidth + 1.
std::optional<int> ReadFormatNumber(std::string_view format, size_t& pos) {
  if (pos >= format.size() || format[pos] < '0' || format[pos] > '9') return std::nullopt;
  int value = 0;
  for (; pos < format.size() && format[pos] >= '0' && format[pos] <= '9'; ++pos)
    value = std::min(value * 10 + (format[pos] - '0'), kMaxFormatWidth + 1);
  return value;
}

// Parses "[index:][-][width][.precision]type" at `pos`; false for a broken one.
bool ParseFormatSpec(std::string_view format, size_t& pos, TFormatSpec& spec) {
  std::optional<int> number = ReadFormatNumber(format, pos);
  // A number followed by ":" is the argument index and the width is read after it, so "0:-5d" is
  // index 0, left-aligned, width 5; "-" is looked for only when no width digits came first.
  if (number && pos < format.size() && format[pos] == ':') {
    spec.argumentIndex = *number;
    ++pos;
    number.reset();
  }
  if (!number && pos < format.size() && format[pos] == '-') {
    spec.leftAlign = true;
    ++pos;
  }
  if (!number) number = ReadFormatNumber(format, pos);
  if (number) spec.width = *number;
  if (pos < format.size() && format[pos] == '.') {
    ++pos;
    // A "." with no digits after it means precision 0.
    spec.precision = ReadFormatNumber(format, pos).value_or(0);
  }
  if (spec.width > kMaxFormatWidth || spec.precision > kMaxFormatWidth || pos >= format.size()) return false;
  const char type = format[pos++];
  // The type is lowercased, so "%D" works as "%d" and "%X" as "%x"; hex digits come out uppercase
  // either way.
  spec.type = static_cast<char>(type >= 'A' && type <= 'Z' ? type - 'A' + 'a' : type);
  return true;
}

std::string ZeroPadded(std::string digits, int precision) {
  if (precision > static_cast<int>(digits.size()))
    digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
  return digits;
}

std::optional<std::string> FormatPiece(const TFormatSpec& spec, const TReturnValue& value) {
  const bool integer = value.kind == ValueKind::Integer;
  // u and x read the integer's low 32 bits as unsigned, so -1 gives "4294967295" or "FFFFFFFF".
  const uint32_t bits = static_cast<uint32_t>(value.integer);
  std::string piece;
  switch (spec.type) {
  case 'd': {
    if (!integer) return std::nullopt;
    const int64_t number = value.integer;
    // The magnitude is zero-padded before the sign goes in front: -5 with precision 3 gives
    // "-005", and "%6.3d" then space-pads it to "  -005".
    piece = ZeroPadded(std::to_string(number < 0 ? -number : number), spec.precision);
    if (number < 0) piece.insert(0, 1, '-');
    break;
  }
  case 'u':
    if (!integer) return std::nullopt;
    piece = ZeroPadded(std::to_string(bits), spec.precision);
    break;
  case 'x': {
    if (!integer) return std::nullopt;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(bits));
    piece = ZeroPadded(hex, spec.precision);
    break;
  }
  case 's':
    if (integer) return std::nullopt;
    // For s the precision is a byte limit applied through CutToBytes.
    piece = spec.precision >= 0 ? CutToBytes(value.text, static_cast<size_t>(spec.precision)) : value.text;
    break;
  default:
    return std::nullopt;
  }
  if (spec.width > static_cast<int>(piece.size())) {
    const size_t pad = static_cast<size_t>(spec.width) - piece.size();
    if (spec.leftAlign) piece.append(pad, ' ');
    else piece.insert(0, pad, ' ');
  }
  return piece;
}

} // namespace

std::optional<std::string> FormatScriptValue(std::string_view format, const TReturnValue& value) {
  std::string result;
  int nextArgument = 0;
  for (size_t pos = 0; pos < format.size();) {
    // A multi-byte character is copied whole, so a trail byte equal to "%" never starts a
    // specifier.
    const size_t size = SJISCharSize(format, pos);
    if (size != 1 || format[pos] != '%') {
      result.append(format.substr(pos, size));
      pos += size;
      continue;
    }
    ++pos;
    if (pos < format.size() && format[pos] == '%') {
      result += '%';
      ++pos;
      continue;
    }
    TFormatSpec spec;
    if (!ParseFormatSpec(format, pos, spec)) return std::nullopt;
    const int argument = spec.argumentIndex >= 0 ? spec.argumentIndex : nextArgument;
    // A second specifier without an index takes argument 1 and fails: "%d %d" is refused while "%d
    // %0:d" prints the value twice.
    if (argument != 0) return std::nullopt;  // one value to format
    nextArgument = argument + 1;
    const std::optional<std::string> piece = FormatPiece(spec, value);
    if (!piece) return std::nullopt;
    result += *piece;
    // One value repeated by many specifiers stops as soon as it passes the
    // script-text budget; the command then refuses the text.
    if (result.size() > static_cast<size_t>(kScriptTextBudgetBytes)) break;
  }
  return result;
}

constexpr std::string_view kFormatWords[] = {"fmt"};

TCommandWords FormatCommandWords() { return kFormatWords; }

bool DoFormatCommand(TVelScript& script, int32_t code, TArgumentList& arguments) {
  if (!KnowsCommand(kFormatWords, code)) return false;
  std::string joined;
  for (size_t i = 1; i < arguments.size(); i += 2) {
    // An empty format item skips its pair, value included.
    if (arguments[i].empty()) continue;
    const std::string format = EvalText(script, arguments[i]);
    const auto piece = FormatScriptValue(format, script.Evaluate(ArgumentItem(arguments, i + 1)));
    // A pair that does not format adds nothing, and the mismatch is the script's fault.
    if (!piece) {
      LogScriptError("\\fmt: the format does not fit its value: ", format);
      continue;
    }
    // Going past the text budget empties the whole result rather than keeping the pieces so far.
    if (!ScriptTextFits("fmt", joined.size() + piece->size())) {
      joined.clear();
      break;
    }
    joined += *piece;
  }
  ClearResults(script);
  SetResultStr(script, 0, std::move(joined));
  return true;
}

} // namespace vel
