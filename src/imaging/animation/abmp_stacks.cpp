/*
 * TKeyStack stores each pushed group state already composed with the one below it, so Top holds
 * the sum of all open groups.
 */
#include "imaging/animation/abmp_stacks.h"

namespace vel {

void TKeyStack::Push(const ABMPLayerState& state) {
  // At most Capacity - 1 = 31 states.
  if (depth_ >= Capacity - 1) return;
  if (states_.size() <= std::size_t(depth_)) states_.resize(std::size_t(depth_) + 1);
  states_[depth_] = state;
  if (depth_ > 0) ComposeLayerState(states_[depth_], states_[depth_ - 1]);
  ++depth_;
}

void THitStack::Push(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id) {
  if ((left == right && top == bottom) || count_ >= Capacity - 1) return;
  if (entries_.size() <= std::size_t(count_)) entries_.resize(std::size_t(count_) + 1);
  entries_[count_++] = {left, top, right, bottom, id};
}

bool THitStack::HitTest(int32_t x, int32_t y) const {
  for (int32_t i = 0; i < count_; ++i) {
    const TEntry& e = entries_[i];
    // Right and bottom edges are excluded, so a 0..10 range hits 0 through 9.
    if (e.left <= x && x < e.right && e.top <= y && y < e.bottom) return true;
  }
  return false;
}

} // namespace vel
