/*
 * Fills a save slot's text template from a save header by successive case-insensitive
 * replacements, each applied to the result of the one before.
 */
#include "objects/screens/vel_fileselect_text.h"

#include "base/message_dialog.h"

#include <cstdio>

namespace vel {

namespace {

std::string Digits(int value, int width) {
  char text[16];
  // The width is a minimum: Digits(7, 2) gives "07", while Digits(123, 2) gives "123".
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

} // namespace

std::string FormatSaveSlotText(std::string_view pattern, const TSaveSlotHeader* header) {
  std::string text(pattern);
  if (!header) return text;
  const TSaveSlotHeader& h = *header;
  // The default year 1899 gives "99".
  text = ReplaceIgnoringCase(text, "%%%yy", Digits(h.Year % 100, 2));
  text = ReplaceIgnoringCase(text, "%%%4y", Digits(h.Year, 4));
  text = ReplaceIgnoringCase(text, "%%%mm", Digits(h.Month, 2));
  text = ReplaceIgnoringCase(text, "%%%dd", Digits(h.Day, 2));
  text = ReplaceIgnoringCase(text, "%%%hh", Digits(h.Hour, 2));
  text = ReplaceIgnoringCase(text, "%%%nn", Digits(h.Minute, 2));
  text = ReplaceIgnoringCase(text, "%%%ss", Digits(h.Second, 2));
  for (size_t i = 0; i < h.Names.size(); ++i)
    text = ReplaceIgnoringCase(text, "%%%name" + std::to_string(i), h.Names[i]);
  return ReplaceIgnoringCase(text, "%%%text", h.Text);
}

} // namespace vel
