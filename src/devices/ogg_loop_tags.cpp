/*
 * Turns "*looptime" and "*loopsample" comment lines into a 16-slot loop table, converting sample
 * frames to seconds at the stream's rate.
 */
#include "devices/ogg_loop_tags.h"

#include "base/number_text.h"
#include "base/sjis_text.h"
#include "base/split_text.h"

#include <charconv>

namespace vel {

namespace {

double NumberOr(const std::string& text, double defaultValue) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Accepts only text that parses whole, so "1.5x" or an empty field gives the default.
  return error == std::errc() && end == text.data() + text.size() ? value : defaultValue;
}

} // namespace

TOggLoopTable ParseLoopTags(const std::vector<std::string>& lines, uint32_t rate) {
  TOggLoopTable table{};
  for (const std::string& line : lines) {
    const auto fields = SplitText(",", SJISLowerCase(line), true, true, 5);
    const bool inSeconds = fields[0] == "*looptime";
    if (!inSeconds && (fields[0] != "*loopsample" || rate == 0)) continue;
    const int32_t slot = StrToIntDef(fields[1], 0);
    if (slot < 0 || slot >= kOggLoopSlots) continue;
    const double scale = inSeconds ? 1.0 : 1.0 / rate;
    table[slot].start = static_cast<float>(NumberOr(fields[2], 0) * scale);
    table[slot].end = static_cast<float>(NumberOr(fields[3], 0) * scale);
    // E.g. "*LoopSample,2,44100,88200,3" at 44100 Hz sets slot 2 to 1.0 .. 2.0 s, 3 times; an
    // empty count field gives -1.
    table[slot].count = StrToIntDef(fields[4], -1);
  }
  return table;
}

} // namespace vel
