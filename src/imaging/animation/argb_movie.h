#pragma once
#include "imaging/image/argb_image.h"
#include "imaging/animation/motion_movie.h"

#include <cstdint>

namespace vel {

class TStream;

// A motion movie shown as a picture: the image's time hook brings it to the
// movie time before each draw, and its Id changes only when another picture
// is decoded.
class TARGB8888Movie {
public:
  TARGB8888Movie();
  TARGB8888Movie(const TARGB8888Movie&) = delete;
  TARGB8888Movie& operator=(const TARGB8888Movie&) = delete;

  // Copies size bytes of the stream, opens the movie on them and shows frame 0.
  bool LoadFromStream(TStream* stream, int64_t size);
  // The current frame's picture in the image (kept when it cannot be decoded).
  TARGB8888* GetImage();
  int32_t GetDuration() const { return movie_.GetDuration(); }
  TARGB8888* Image() { return &image_; }
  TMotionMovie& Movie() { return movie_; }

private:
  void InstallHooks();

  TMotionMovie movie_;
  TARGB8888 image_;
};

} // namespace vel
