#include "objects/sound_objects.h"

#include <algorithm>
#include <cstdint>

namespace vel {

int TVelObjectDataSoundCustom::Channel() const {
  if (!channels_) return 0;
  const std::string& name = Name();
  const size_t comma = name.find(',');
  if (comma == std::string::npos) return 0;
  // The rest of the name as a whole decimal integer, else 0. Digits beyond any
  // channel that can exist only keep the value at its cap.
  size_t pos = comma + 1;
  bool negative = false;
  if (pos < name.size() && (name[pos] == '-' || name[pos] == '+')) negative = name[pos++] == '-';
  if (pos == name.size()) return 0;
  int64_t value = 0;
  for (; pos < name.size(); ++pos) {
    if (name[pos] < '0' || name[pos] > '9') return 0;
    value = std::min<int64_t>(value * 10 + (name[pos] - '0'), INT32_MAX);
  }
  if (negative) return 0;
  return static_cast<int>(std::min<int64_t>(value, std::max(channels_->ChannelCount() - 1, 0)));
}

std::string TVelObjectDataSoundCustom::GetStatusText() const {
  if (!channels_) return {};
  const TSoundChannelStatus status = channels_->ChannelStatus(Channel());
  return "file(" + status.fileName + ")state(" + std::to_string(status.state) + ")vol(" +
         std::to_string(status.volume) + ")type(" + std::to_string(status.type) + ")";
}

} // namespace vel
