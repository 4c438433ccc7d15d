#pragma once
#include <array>
#include <string>
#include <string_view>

namespace vel {

// What a save slot's text shows of a save header: the save time (local), the
// four header texts and the preview text.
struct TSaveSlotHeader {
  int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
  // Days since 30 December 1899; 0 when the stored date is not a number.
  double Date = 0;
  std::array<std::string, 4> Names;
  std::string Text;
};

// The template with, in this order and ignoring case, "%%%yy", "%%%4y",
// "%%%mm", "%%%dd", "%%%hh", "%%%nn", "%%%ss" (two-digit fields zero-padded),
// "%%%name0" to "%%%name3" and "%%%text" replaced from the header; without a
// header the template unchanged.
std::string FormatSaveSlotText(std::string_view pattern, const TSaveSlotHeader* header);

} // namespace vel
