#pragma once
#include <cstdint>

namespace vel {

struct TPresentRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  bool operator==(const TPresentRect&) const = default;
};

// Where a picture of pictureW x pictureH goes in an area of areaW x areaH: as
// large as fits with its aspect kept, centred, black bars on the other sides.
TPresentRect FitPicture(int32_t pictureW, int32_t pictureH, int32_t areaW, int32_t areaH);

// The picture placed at a whole multiple of its size, the same on both axes:
// then each pixel becomes a block of equal pixels (nearest neighbour keeps it
// sharp); at any other scale it is filtered smoothly so strokes stay even.
bool ScaledByWholeNumber(const TPresentRect& placed, int32_t pictureW, int32_t pictureH);

// The picture pixel under a point of the area, clamped to the picture (a point
// on a bar gives the nearest edge pixel).
struct TPicturePoint {
  int32_t x = 0;
  int32_t y = 0;
};
TPicturePoint AreaToPicture(const TPresentRect& placed, int32_t pictureW, int32_t pictureH, int32_t areaX,
                            int32_t areaY);

} // namespace vel
