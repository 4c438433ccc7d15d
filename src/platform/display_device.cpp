/*
 * Lists one size at each colour depth the settings may ask for.
 */
#include "platform/display_device.h"

namespace vel {

std::vector<TDisplayMode> ScaledPictureModes(int32_t width, int32_t height) {
  std::vector<TDisplayMode> modes;
  for (int32_t bits : {32, 24, 16, 15})
    modes.push_back({width, height, bits, 0});
  return modes;
}

} // namespace vel
