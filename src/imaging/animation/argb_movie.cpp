/*
 * Shows a TMotionMovie as a TARGB8888 picture. The image's OnTime hook seeks the movie and
 * refreshes the frame, and OnHasAlpha reports the movie's alpha. LoadFromStream copies the bytes
 * into a memory stream the movie owns, so the source stream need not outlive it. GetImage bumps
 * the image's id only after a new picture was decoded.
 */
#include "imaging/animation/argb_movie.h"

#include "base/stream.h"

#include <algorithm>

namespace vel {

TARGB8888Movie::TARGB8888Movie() { InstallHooks(); }

void TARGB8888Movie::InstallHooks() {
  // Runs inside the draw list's render, so nothing may escape it.
  image_.OnTime = [this](int32_t timeMs) {
    try {
      movie_.SeekTime(timeMs);
      GetImage();
    } catch (...) {
    }
  };
  image_.OnHasAlpha = [this] { return movie_.HasAlpha(); };
}

bool TARGB8888Movie::LoadFromStream(TStream* stream, int64_t size) {
  if (!stream) return false;
  image_.AttachBitmap(nullptr);
  // size is clamped to the bytes left, so a negative size copies nothing.
  const int64_t count = std::clamp<int64_t>(size, 0, stream->Remaining());
  auto copy = std::make_unique<TMemoryStream>();
  copy->SetSize(count);
  if (count > 0) stream->ReadBuffer(copy->Memory(), size_t(count));
  if (!movie_.Open(std::move(copy))) return false;
  GetImage();
  return true;
}

TARGB8888* TARGB8888Movie::GetImage() {
  const uint64_t decoded = movie_.DecodeCount();
  if (movie_.GetFrame()) {
    image_.AttachBitmap(movie_.Bitmap());
    // An unchanged DecodeCount means the attached bitmap still holds the same picture.
    if (movie_.DecodeCount() != decoded) image_.TouchId();
  }
  return &image_;
}

} // namespace vel
