#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// A small fixed ring of recently used (name, value) pairs in front of a slower
// name search. New names replace the oldest slot; names compare exactly
// (case-sensitively), by their StringHash first.
class TStringCache {
public:
  explicit TStringCache(int slotCount);

  // Overwrites the slot holding `name`, else takes the slot at the ring index.
  void Put(std::string_view name, uint32_t value);
  // The value of the slot holding `name`, else `defaultValue`.
  uint32_t Get(std::string_view name, uint32_t defaultValue) const;
  void Remove(std::string_view name);
  // Empties every slot; the ring index stays where it is.
  void Clear();

private:
  struct TSlot {
    uint32_t Value = 0;
    std::string Name;
    uint32_t Hash = 0;
  };
  // Index of the slot holding `name`, or -1; an empty name is never found.
  int Find(std::string_view name) const;

  std::vector<TSlot> slots_;
  size_t next_ = 0;
};

} // namespace vel
