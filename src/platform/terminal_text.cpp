#include "platform/terminal_text.h"

#include "platform/sjis.h"

namespace vel {

std::string TerminalSafe(std::string_view text) {
  std::string safe(text);
  for (char& c : safe)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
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
