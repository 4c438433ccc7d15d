#pragma once
#include <span>
#include <vector>

#include "platform/display_device.h"

namespace vel {

// The display modes found at the first initialisation, at most 511 of them.
class TDisplayModeTable {
public:
  static constexpr size_t MaxModes = 511;

  // Keeps the first MaxModes of the enumerated modes.
  void Fill(std::span<const TDisplayMode> enumerated);
  // The first mode matching all four values; 0 in an argument matches anything.
  bool IsAvailable(int32_t width, int32_t height, int32_t bitCount, int32_t refreshRate) const;
  size_t Count() const { return modes_.size(); }
  const std::vector<TDisplayMode>& Modes() const { return modes_; }

private:
  std::vector<TDisplayMode> modes_;
};

} // namespace vel
