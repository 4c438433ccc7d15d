/*
 * Copies pixels between the engine's ARGB image and a save thumbnail, each direction as one
 * straight copy of the pixel array.
 */
#include "script/saves/thumbnail_image.h"

#include <algorithm>

namespace vel {

TThumbnailBitmap ThumbnailFromImage(const TARGB8888& image) {
  const TPixelStore* store = image.Store();
  if (!store) return {};
  TThumbnailBitmap thumbnail(store->width, store->height);
  if (!thumbnail.Empty()) std::copy(store->pixels.begin(), store->pixels.end(), thumbnail.Row(0));
  return thumbnail;
}

void AssignThumbnail(TARGB8888& image, const TThumbnailBitmap& thumbnail) {
  if (thumbnail.Empty()) {
    image.Clear();
    return;
  }
  image.SetSize(thumbnail.Width(), thumbnail.Height());
  std::copy(thumbnail.Pixels().begin(), thumbnail.Pixels().end(), image.Store()->pixels.begin());
  // The copied pixels may carry any alpha, so the image's alpha flag is recomputed.
  image.UpdateHasAlpha();
}

} // namespace vel
