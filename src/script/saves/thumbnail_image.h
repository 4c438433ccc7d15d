#pragma once
#include "imaging/image/argb_image.h"
#include "script/saves/thumbnail_bitmap.h"

namespace vel {

// A save thumbnail holding the image's current pixels; empty for an empty image.
TThumbnailBitmap ThumbnailFromImage(const TARGB8888& image);

// The image becomes a copy of the thumbnail (a new Id, alpha recomputed), or
// empty for an empty thumbnail.
void AssignThumbnail(TARGB8888& image, const TThumbnailBitmap& thumbnail);

} // namespace vel
