#pragma once
#include <cmath>
#include <cstdint>

namespace vel {

// A value held within the int32 range: sums, products and positions worked
// out in 64 bits saturate instead of overflowing when stored back.
constexpr int32_t SaturateToInt32(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

// The integer nearest to a real value (ties to even), held within the int32
// range; NaN gives 0.
inline int32_t NearestInt32(long double value) {
  if (std::isnan(value)) return 0;
  const long double nearest = std::nearbyint(value);
  if (nearest >= static_cast<long double>(INT32_MAX)) return INT32_MAX;
  if (nearest <= static_cast<long double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(nearest);
}

} // namespace vel
