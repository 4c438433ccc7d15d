/*
 * Keeps the enumerated display modes and answers whether a mode with given values exists.
 */
#include "devices/display_mode_table.h"

#include <algorithm>

namespace vel {

void TDisplayModeTable::Fill(std::span<const TDisplayMode> enumerated) {
  modes_.assign(enumerated.begin(), enumerated.begin() + std::min(enumerated.size(), MaxModes));
}

bool TDisplayModeTable::IsAvailable(int32_t width, int32_t height, int32_t bitCount, int32_t refreshRate) const {
  // A wanted value of 0 is a wildcard: (640, 480, 0, 0) matches any depth and refresh at 640 x
  // 480.
  const auto matches = [](int32_t wanted, int32_t value) { return wanted == 0 || wanted == value; };
  return std::any_of(modes_.begin(), modes_.end(), [&](const TDisplayMode& mode) {
    return matches(width, mode.width) && matches(height, mode.height) && matches(bitCount, mode.bitCount) &&
           matches(refreshRate, mode.refreshRate);
  });
}

} // namespace vel
