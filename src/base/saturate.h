#pragma once
#include <cstdint>

namespace vel {

// A value held within the int32 range: sums, products and positions worked
// out in 64 bits saturate instead of overflowing when stored back.
constexpr int32_t SaturateToInt32(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

} // namespace vel
