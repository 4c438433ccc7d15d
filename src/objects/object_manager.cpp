/*
 * Keeps script objects in a vector in creation order, plus a hash from each lower-cased name to
 * its vector position. Each vector entry points back at its hash value so positions can be
 * renumbered in place. Delete only nulls the entry and drops the name, and CloseGaps compacts
 * lazily before any positional access (Item, IndexOf). Broadcasts walk by index through Item,
 * filtered by draw group. FindNearestCursorPoint scores the hot points of drawable objects by
 * weighted distance to choose a keyboard cursor target.
 */
#include "objects/object_manager.h"

#include "base/saturate.h"
#include "base/sjis_text.h"
#include "base/text_codes.h"
#include "objects/drawable_objects.h"

#include <algorithm>
#include <limits>

namespace vel {

namespace {

// Groups whose objects offer cursor points.
constexpr DrawGroupSet kCursorPointGroups = GroupBit(DrawGroup::Image) | GroupBit(DrawGroup::Message) |
                                            GroupBit(DrawGroup::Button) | GroupBit(DrawGroup::SysImage) |
                                            GroupBit(DrawGroup::SysButton);

// A point that scores this much or more is never taken by a directed move.
constexpr uint64_t kDirectedScoreLimit = 0x10000;
// A point within this many pixels of the cursor on both axes is where it stands.
constexpr int64_t kDeadZone = 4;
// The least progress along the movement a directed move must make.
constexpr int64_t kMinProgress = 4;
// A fallback point scoring below this is where the cursor already is.
constexpr uint64_t kFallbackMinScore = 50;

// Gives -1, 0 or +1, so a direction of any size counts only by its sign.
int64_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// Inputs are differences of 33-bit coordinates, so the negation cannot overflow.
uint64_t Magnitude(int64_t v) { return static_cast<uint64_t>(v < 0 ? -v : v); }

// Clamps at the maximum instead of wrapping, so a huge distance still compares as the worst score.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

} // namespace

TVelObjectManager::TVelObjectManager() = default;

TVelObjectManager::~TVelObjectManager() = default;

bool TVelObjectManager::Add(std::unique_ptr<TVelObjectDataCustom> object) {
  if (!object) return false;
  // Names that differ only in case give the same key, so the second of them is refused.
  std::string key = SJISLowerCase(object->Name());
  if (positions_.contains(key)) return false;
  objects_.push_back({std::move(object), nullptr});
  try {
    // Points at the map's value, which stays at the same address across rehashes while its name is
    // present.
    objects_.back().position = &positions_.emplace(std::move(key), objects_.size() - 1).first->second;
  } catch (...) {
    // Undoes the push when the insert throws, so the vector and the map stay paired.
    objects_.pop_back();
    throw;
  }
  // Counted only after both the vector and the map hold the object.
  ++count_;
  return true;
}

void TVelObjectManager::CloseGaps() const {
  // The live count equals the vector size only when there are no gaps.
  if (count_ == objects_.size()) return;
  size_t kept = 0;
  while (objects_[kept].object) ++kept;
  // Example: entries A, gap, C, gap, E give kept = 1. C moves to 1 and its map value becomes 1, E
  // moves to 2, and the vector shrinks to 3.
  for (size_t i = kept + 1; i < objects_.size(); ++i) {
    if (!objects_[i].object) continue;
    *objects_[i].position = kept;
    objects_[kept++] = std::move(objects_[i]);
  }
  objects_.resize(kept);
}

TVelObjectDataCustom* TVelObjectManager::Item(int index) const {
  // Bounds are checked against the live count, which equals the vector size once the gaps are
  // closed.
  if (index < 0 || index >= Count()) return nullptr;
  CloseGaps();
  return objects_[static_cast<size_t>(index)].object.get();
}

int TVelObjectManager::IndexOf(std::string_view name) {
  const auto it = positions_.find(SJISLowerCase(name));
  if (it == positions_.end()) return -1;
  // Compacting does not change the map's structure, so the iterator stays valid and it->second
  // already holds the renumbered position.
  CloseGaps();
  return static_cast<int>(it->second);
}

TVelObjectDataCustom* TVelObjectManager::Find(std::string_view name) {
  const auto it = positions_.find(SJISLowerCase(name));
  // No compaction is needed, because a map value always matches the vector as it stands, with or
  // without gaps.
  return it == positions_.end() ? nullptr : objects_[it->second].object.get();
}

bool TVelObjectManager::Delete(std::string_view name) {
  const auto it = positions_.find(SJISLowerCase(name));
  if (it == positions_.end()) return false;
  // The object is freed after it has left the table.
  std::unique_ptr<TVelObjectDataCustom> object = std::move(objects_[it->second].object);
  // The entry's position pointer now dangles, which is harmless because CloseGaps never renumbers
  // a null entry.
  positions_.erase(it);
  // Trailing null entries are popped next, so deleting the newest object leaves no gap to close.
  --count_;
  while (!objects_.empty() && !objects_.back().object) objects_.pop_back();
  return true;
}

void TVelObjectManager::Clear() {
  // The objects are destroyed when `old` leaves scope, after the map and the count are already
  // cleared.
  std::vector<TEntry> old = std::move(objects_);
  objects_.clear();
  positions_.clear();
  count_ = 0;
  alongWeight_ = kDefaultAlongWeight;
  acrossWeight_ = kDefaultAcrossWeight;
}

void TVelObjectManager::SetCursorWeights(int32_t along, int32_t across) {
  // Example: (0, 5) gives an along weight of 1 and an across weight of 5.
  alongWeight_ = along < 1 ? kDefaultAlongWeight : along;
  acrossWeight_ = across < 1 ? kDefaultAcrossWeight : across;
}

// The broadcasts walk by index and re-read the size, so an object's handler
// that changes the table cannot make the walk read past the list, and one
// that deletes an object moves the walk as an erase from the list would.

void TVelObjectManager::UpdateAll(int32_t code, int32_t elapsedMs, DrawGroupSet groups) {
  for (int i = 0; i < Count(); ++i) {
    TVelObjectDataCustom& object = *Item(i);
    if (!InGroupSet(groups, object.Group())) continue;
    object.SetCameraOffset(cameraX_, cameraY_);
    object.Update(code, elapsedMs);
  }
}

void TVelObjectManager::DrawAll(TARGB8888CellDraw* target, int32_t pass, DrawGroupSet groups, bool passFlag) {
  for (int i = 0; i < Count(); ++i) {
    TVelObjectDataCustom& object = *Item(i);
    if (!InGroupSet(groups, object.Group())) continue;
    object.SetCameraOffset(cameraX_, cameraY_);
    object.Draw(target, pass, passFlag);
  }
}

TVelObjectDataCustom* TVelObjectManager::HitTest(int32_t code, int32_t x, int32_t y, DrawGroupSet groups) {
  TVelObjectDataCustom* hit = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TVelObjectDataCustom* object = Item(i);
    // There is no early exit: every object in the set runs its HitTest, and a later hit replaces
    // an earlier one.
    if (InGroupSet(groups, object->Group()) && object->HitTest(code, x, y)) hit = object;
  }
  return hit;
}

void TVelObjectManager::MouseMoveAll(int32_t code, int32_t x, int32_t y, DrawGroupSet groups) {
  for (int i = 0; i < Count(); ++i)
    if (TVelObjectDataCustom* object = Item(i); InGroupSet(groups, object->Group())) object->MouseMove(code, x, y);
}

void TVelObjectManager::MouseButtonAll(int32_t code, int32_t x, int32_t y, DrawGroupSet groups) {
  for (int i = 0; i < Count(); ++i)
    if (TVelObjectDataCustom* object = Item(i); InGroupSet(groups, object->Group())) object->MouseButton(code, x, y);
}

void TVelObjectManager::RestoreAll() {
  for (int i = 0; i < Count(); ++i) Item(i)->RestoreState();
}

void TVelObjectManager::RememberAll() {
  for (int i = 0; i < Count(); ++i) Item(i)->RememberState();
}

TCursorPoint TVelObjectManager::FindNearestCursorPoint(int32_t x, int32_t y, int32_t eventMask, int32_t maxY,
                                                       int32_t maxX, int32_t dirY, int32_t dirX) const {
  struct TPoint64 {
    int64_t x;
    int64_t y;
  };
  std::vector<TPoint64> points;
  // Walks the raw vector and skips deleted entries, so no compaction is needed in this const scan.
  for (const TEntry& entry : objects_) {
    if (!entry.object || !InGroupSet(kCursorPointGroups, entry.object->Group())) continue;
    // Only drawable objects have a presentation, and only they can offer a hot point.
    const auto* drawable = dynamic_cast<const TVelObjectDataDrawable*>(entry.object.get());
    if (!drawable) continue;
    const TPresentationObject& p = drawable->Presentation();
    if ((p.EventMask() & eventMask) == 0 || !p.Visible()) continue;
    // A hot point of (0, 0) is treated as offering no point.
    if (p.HotPointX() == 0 && p.HotPointY() == 0) continue;
    // Widened to 64 bits so that position plus hot point cannot overflow.
    points.push_back({int64_t{p.X()} + p.HotPointX(), int64_t{p.Y()} + p.HotPointY()});
  }

  // Scores in 64 bits: distances of up to 2^33 times weights of up to 2^31.
  const int64_t sx = Sign(dirX);
  const int64_t sy = Sign(dirY);
  // The axis that has movement takes the along weight and the other takes the across weight.
  // Example: moving right with the defaults gives wx = 1 and wy = 10, so a point 20 right and 3
  // down scores 20 + 30 = 50.
  const uint64_t wx = static_cast<uint64_t>(sx != 0 ? alongWeight_ : acrossWeight_);
  const uint64_t wy = static_cast<uint64_t>(sy != 0 ? alongWeight_ : acrossWeight_);
  auto score = [&](const TPoint64& pt) {
    return SaturatingAdd(Magnitude(pt.x - x) * wx, Magnitude(pt.y - y) * wy);
  };

  // Starting at the limit means a point is only taken when it scores below 0x10000.
  uint64_t best = kDirectedScoreLimit;
  const TPoint64* taken = nullptr;
  for (const TPoint64& pt : points) {
    if (pt.x < 0 || pt.y < 0 || pt.x > maxX || pt.y > maxY) continue;
    const int64_t dx = pt.x - x;
    const int64_t dy = pt.y - y;
    if (Magnitude(dx) <= kDeadZone && Magnitude(dy) <= kDeadZone) continue;
    const int64_t alongX = dx * sx;
    const int64_t alongY = dy * sy;
    // Each moving axis must not go backward, and together they must gain at least 4. Example:
    // moving right, a point 3 right and 10 down is refused, because its progress is 3.
    if (alongX < 0 || alongY < 0 || alongX + alongY < kMinProgress) continue;
    const uint64_t s = score(pt);
    // The strict comparison keeps the earliest point when scores tie.
    if (s < best) {
      best = s;
      taken = &pt;
    }
  }
  // The fallback ignores the direction, the bounds and the dead zone, and considers every point.
  if (!taken) {
    uint64_t nearest = 0;
    for (const TPoint64& pt : points) {
      const uint64_t s = score(pt);
      // The first point is always taken, and after that only a strictly lower score replaces it.
      if (!taken || s < nearest) {
        nearest = s;
        taken = &pt;
      }
    }
    // Example: moving right with the defaults, a point 5 right and 4 down scores 5 + 40 = 45,
    // below 50, so it is dropped and the cursor stays.
    if (taken && nearest < kFallbackMinScore) taken = nullptr;
  }
  if (!taken) return {x, y};
  // Saturated because a hot point's 64-bit coordinates can lie outside the 32-bit range.
  return {SaturateToInt32(taken->x), SaturateToInt32(taken->y)};
}

} // namespace vel
