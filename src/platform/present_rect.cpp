/*
 * Places a picture in an area at the largest size that keeps its aspect ratio, centred. It then
 * maps area points back into the picture through that placement.
 */
#include "platform/present_rect.h"

#include <algorithm>

namespace vel {

TPresentRect FitPicture(int32_t pictureW, int32_t pictureH, int32_t areaW, int32_t areaH) {
  if (pictureW <= 0 || pictureH <= 0 || areaW <= 0 || areaH <= 0)
    return {};
  // Compare areaW / pictureW with areaH / pictureH without rounding.
  const int64_t wideBy = int64_t{areaW} * pictureH;
  const int64_t tallBy = int64_t{areaH} * pictureW;
  TPresentRect rect;
  // Area 1920x1080, picture 640x480: wideBy 921600 > tallBy 691200, so height is 1080, width is
  // 691200/480 = 1440 and x is 240.
  if (wideBy > tallBy) {
    rect.h = areaH;
    rect.w = static_cast<int32_t>(tallBy / pictureH);
  } else {
    rect.w = areaW;
    rect.h = static_cast<int32_t>(wideBy / pictureW);
  }
  rect.x = (areaW - rect.w) / 2;
  rect.y = (areaH - rect.h) / 2;
  return rect;
}

bool ScaledByWholeNumber(const TPresentRect& placed, int32_t pictureW, int32_t pictureH) {
  if (pictureW <= 0 || pictureH <= 0 || placed.w <= 0 || placed.h <= 0) return false;
  // Both axes need the same whole factor: 1280x960 over 640x480 passes with 2, while 1440x1080
  // fails.
  return placed.w % pictureW == 0 && placed.h % pictureH == 0 && placed.w / pictureW == placed.h / pictureH;
}

TPicturePoint AreaToPicture(const TPresentRect& placed, int32_t pictureW, int32_t pictureH, int32_t areaX,
                            int32_t areaY) {
  if (placed.w <= 0 || placed.h <= 0 || pictureW <= 0 || pictureH <= 0)
    return {};
  const int64_t x = (int64_t{areaX} - placed.x) * pictureW / placed.w;
  const int64_t y = (int64_t{areaY} - placed.y) * pictureH / placed.h;
  // Points outside the placed picture, as on the bars, clamp to the nearest edge pixel.
  return {static_cast<int32_t>(std::clamp<int64_t>(x, 0, pictureW - 1)),
          static_cast<int32_t>(std::clamp<int64_t>(y, 0, pictureH - 1))};
}

} // namespace vel
