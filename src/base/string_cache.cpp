/*
 * A fixed ring of (name, value) slots, searched in a line. Put overwrites the slot of a name
 * already held, else fills the slot at next_, which then advances and wraps. With 4 slots, the
 * fifth new name replaces the first.
 */
#include "base/string_cache.h"

#include "base/text_codes.h"

#include <algorithm>

namespace vel {

// At least one slot is made, so the modulo in Put never divides by zero.
TStringCache::TStringCache(int slotCount) : slots_(static_cast<size_t>(std::max(slotCount, 1))) {}

int TStringCache::Find(std::string_view name) const {
  if (name.empty()) return -1;
  const uint32_t hash = StringHash(name);
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].Hash == hash && slots_[i].Name == name) return static_cast<int>(i);
  return -1;
}

void TStringCache::Put(std::string_view name, uint32_t value) {
  if (const int i = Find(name); i >= 0) {
    slots_[static_cast<size_t>(i)].Value = value;
    return;
  }
  slots_[next_] = TSlot{value, std::string(name), StringHash(name)};
  next_ = (next_ + 1) % slots_.size();
}

uint32_t TStringCache::Get(std::string_view name, uint32_t defaultValue) const {
  const int i = Find(name);
  return i >= 0 ? slots_[static_cast<size_t>(i)].Value : defaultValue;
}

void TStringCache::Remove(std::string_view name) {
  // The slot is blanked but next_ stays, so the gap is filled again only when the ring comes round
  // to it.
  if (const int i = Find(name); i >= 0) slots_[static_cast<size_t>(i)] = TSlot{};
}

void TStringCache::Clear() {
  for (TSlot& slot : slots_) slot = TSlot{};
}

} // namespace vel
