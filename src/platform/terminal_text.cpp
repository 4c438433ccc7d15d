#include "platform/terminal_text.h"

#include "platform/sjis.h"

namespace vel {

namespace {

uint8_t ByteAt(std::string_view text, size_t pos) { return pos < text.size() ? static_cast<uint8_t>(text[pos]) : 0; }

// The length of the well-formed UTF-8 character at `pos` (no overlong form,
// surrogate or value past U+10FFFF); 0 when there is none.
size_t Utf8CharSize(std::string_view text, size_t pos) {
  const uint8_t lead = ByteAt(text, pos);
  size_t size = 0;
  uint8_t low = 0x80, high = 0xBF; // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  const uint8_t second = ByteAt(text, pos + 1);
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < size; ++i)
    if ((ByteAt(text, pos + i) & 0xC0) != 0x80) return 0;
  return size;
}

bool IsControl(uint8_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

} // namespace

std::string TerminalSafe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const size_t size = Utf8CharSize(text, pos);
    if (size == 0) {
      // A byte on its own: a C0 or C1 control, DEL, or a byte of some other
      // encoding that is kept.
      const auto c = static_cast<uint8_t>(text[pos++]);
      safe += IsControl(c) ? '?' : static_cast<char>(c);
    } else if (size == 2 && ByteAt(text, pos) == 0xC2 && ByteAt(text, pos + 1) <= 0x9F) {
      safe += '?'; // U+0080-U+009F
      pos += 2;
    } else {
      safe.append(text.substr(pos, size));
      pos += size;
    }
  }
  return safe;
}

std::string TerminalText(std::string_view sjis) {
  if (auto whole = SjisToUtf8(sjis)) return TerminalSafe(*whole);
  std::string text;
  for (size_t pos = 0; pos < sjis.size();) {
    const size_t size = SJISCharSize(sjis, pos);
    if (const auto character = SjisToUtf8(sjis.substr(pos, size))) {
      text += *character;
      pos += size;
    } else {
      // The byte after a lead byte that makes no character is read on its own.
      text += "\xEF\xBF\xBD";
      ++pos;
    }
  }
  return TerminalSafe(text);
}

} // namespace vel
