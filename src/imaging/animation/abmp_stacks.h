#pragma once
#include "imaging/animation/abmp_layer_state.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

// The group states of one drawing pass. Pushes beyond 31 states and pops of
// an empty stack are ignored. Room is made as states are pushed, so an
// animation without groups holds none.
class TKeyStack {
public:
  static constexpr int32_t Capacity = 32;
  void Clear() { depth_ = 0; }
  bool Empty() const { return depth_ == 0; }
  const ABMPLayerState& Top() const { return states_[depth_ - 1]; }
  // Stores the state, composed with the top when there is one.
  void Push(const ABMPLayerState& state);
  void Pop() {
    if (depth_ > 0) --depth_;
  }

private:
  int32_t depth_ = 0;
  std::vector<ABMPLayerState> states_;
};

// The hit areas of the current frame (at most 31), room made as they come.
class THitStack {
public:
  static constexpr int32_t Capacity = 32;
  struct TEntry {
    int32_t left, top, right, bottom, id;
  };
  void Clear() { count_ = 0; }
  // Ignores an empty point (left = right and top = bottom) and a full stack.
  void Push(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id);
  bool HitTest(int32_t x, int32_t y) const;
  int32_t Count() const { return count_; }
  const TEntry& Entry(int32_t i) const { return entries_[i]; }

private:
  int32_t count_ = 0;
  std::vector<TEntry> entries_;
};

} // namespace vel
