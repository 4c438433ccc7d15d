#pragma once
#include "objects/object_data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

struct TCursorPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The table of a script's objects, in creation order, found by name without
// regard to case through a hash of the lower-cased names, so that adding,
// finding and deleting an object costs the same at any size. Broadcasts visit
// the objects whose draw group is in the set given, in creation order.
class TVelObjectManager {
public:
  static constexpr int32_t kDefaultAlongWeight = 1;
  static constexpr int32_t kDefaultAcrossWeight = 10;

  TVelObjectManager();
  ~TVelObjectManager();
  TVelObjectManager(const TVelObjectManager&) = delete;
  TVelObjectManager& operator=(const TVelObjectManager&) = delete;

  // Takes the object; refuses (and frees) a null one or one whose name is
  // already present.
  bool Add(std::unique_ptr<TVelObjectDataCustom> object);
  int IndexOf(std::string_view name);
  TVelObjectDataCustom* Find(std::string_view name);
  bool Delete(std::string_view name);
  // Frees every object and restores the default cursor weights.
  void Clear();

  int Count() const { return static_cast<int>(count_); }
  TVelObjectDataCustom* Item(int index) const;

  // Pushed into each object before its update and before its drawing.
  void SetCameraOffset(int32_t x, int32_t y) {
    cameraX_ = x;
    cameraY_ = y;
  }
  // Weights of cursor-move distances along and across the movement; a value
  // below 1 takes the default.
  void SetCursorWeights(int32_t along, int32_t across);

  void UpdateAll(int32_t code, int32_t elapsedMs, DrawGroupSet groups);
  void DrawAll(TARGB8888CellDraw* target, int32_t pass, DrawGroupSet groups, bool passFlag);
  // The last object of the set, in creation order, that reports a hit.
  TVelObjectDataCustom* HitTest(int32_t code, int32_t x, int32_t y, DrawGroupSet groups);
  void MouseMoveAll(int32_t code, int32_t x, int32_t y, DrawGroupSet groups);
  void MouseButtonAll(int32_t code, int32_t x, int32_t y, DrawGroupSet groups);
  // Rebuilds every object after a movie, whatever its group.
  void RestoreAll();
  // Every object remembers its state, whatever its group, before a movie covers the screen.
  void RememberAll();

  // Where a keyboard or pad cursor move from (x, y) in direction (dirX, dirY),
  // each -1, 0 or +1, lands: the best-scoring hot point ahead of the cursor
  // within 0..maxX, 0..maxY of an image, message, button, system image or
  // system button that is visible and listens to `eventMask`; failing that, the
  // nearest hot point anywhere, unless it is very near the cursor.
  TCursorPoint FindNearestCursorPoint(int32_t x, int32_t y, int32_t eventMask, int32_t maxY, int32_t maxX,
                                      int32_t dirY, int32_t dirX) const;

private:
  int32_t cameraX_ = 0;
  int32_t cameraY_ = 0;
  int32_t alongWeight_ = kDefaultAlongWeight;
  int32_t acrossWeight_ = kDefaultAcrossWeight;
  // Closes the gaps deletions left, keeping the order, and moves the
  // positions of the names with their objects. Any position an outside
  // caller sees (Item, IndexOf) is taken after this, so a deletion moves the
  // objects after it down as an erase from the list would.
  void CloseGaps() const;

  struct TEntry {
    std::unique_ptr<TVelObjectDataCustom> object;  // null once deleted, until the gaps are closed
    size_t* position;                              // the entry's value in positions_
  };
  // Creation order.
  mutable std::vector<TEntry> objects_;
  // Lower-cased name -> position in objects_ (references to the values stay
  // valid while their names are present).
  mutable std::unordered_map<std::string, size_t> positions_;
  size_t count_ = 0;  // objects present
};

} // namespace vel
