#pragma once
#include "imaging/image/argb_image.h"
#include "imaging/image/jpeg_loader.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vel {

class TStream;

// The chunks of a ".m" file: tags are kept but never checked, and the fields
// nothing reads are kept as they were.
struct TMotionMovieFileHeadder {
  char tag[8] = {};
  int32_t value = 0;
};

struct TMotionMovieSound {
  char tag[8] = {};
  int32_t kept1 = 0;
  int32_t kept2 = 0;
  std::vector<uint8_t> data;
};

struct TMotionMovieMovie {
  char tag[8] = {};
  int32_t kept1 = 0;
  int32_t duration = 0;
  int32_t frameCount = 0;
  int32_t kept2 = 0;
  int32_t kept3 = 0;
  int32_t frameBlockSize = 0;
};

struct TMotionMovieIndex {
  char tag[8] = {};
  int32_t kept = 0;
  std::vector<std::pair<int32_t, int32_t>> entries; // frame number, record offset

  // The entry nearest to frame (frame 0 at offset 0 when fewer than two).
  std::pair<int32_t, int32_t> FindNearest(int32_t frame) const;
};

// The head of a frame record.
struct TMotionMovieFrame {
  static constexpr int32_t kHeadSize = 28;
  int32_t nextDelta = 0;
  int32_t previousDelta = 0;
  int32_t pictureId = 0;
  int32_t reserved = 0;
  int32_t referenceDelta = 0;
  int32_t dataSize = 0;
  int32_t pictureType = 0;
};

// A ".m" motion movie: key pictures and frames that reuse them, decoded into
// one 32-bit bitmap for the frame at a time. Every field of the file is
// checked against the data before use; a frame that cannot be shown leaves
// the last good picture.
class TMotionMovie {
public:
  TMotionMovie();
  ~TMotionMovie();
  TMotionMovie(const TMotionMovie&) = delete;
  TMotionMovie& operator=(const TMotionMovie&) = delete;

  // Takes the stream and reads its chunks from position 0; false (and closed)
  // when they do not fit the stream or the frame block cannot hold a record
  // for every frame.
  bool Open(std::unique_ptr<TStream> stream);
  void Close();
  void SeekTime(int32_t ms);
  void SeekFrame(int32_t n);
  // The current frame's picture, or the last good one when it cannot be
  // decoded; nullptr when there is none.
  const TPixelStore* GetFrame();
  int32_t GetFrameCount() const { return movie_.frameCount; }
  int32_t GetDuration() const { return movie_.duration; }
  int32_t CurrentFrame() const { return frame_; }
  bool HasAlpha() const { return hasAlpha_; }
  // Pictures decoded since creation: a frame reusing the shown picture adds none.
  uint64_t DecodeCount() const { return decodeCount_; }
  const TMotionMovieSound& Sound() const { return sound_; }
  // The bitmap GetFrame fills; its address never changes.
  TPixelStore* Bitmap() { return &bitmap_; }

private:
  bool ReadHead(int64_t offset, TMotionMovieFrame& head);
  bool Resolve(int64_t& offset);
  bool DecodePicture(int64_t offset, const TMotionMovieFrame& head);
  bool DecodeJpegPicture(const uint8_t* data, size_t size, int32_t type);
  bool DecodeRawPicture(const uint8_t* data, size_t size, int32_t type);

  std::unique_ptr<TStream> stream_;
  int64_t frameBase_ = 0;
  TMotionMovieFileHeadder header_;
  TMotionMovieSound sound_;
  TMotionMovieMovie movie_;
  TMotionMovieIndex index_;
  int32_t frame_ = 0;
  int64_t frameOffset_ = 0;
  int32_t decodedId_ = -1;     // picture id shown in bitmap_
  int32_t resolvedFrame_ = -1; // frame whose picture record was found last
  int64_t resolvedOffset_ = -1;
  int64_t triedOffset_ = -1; // record decoded last, well or not
  bool hasPicture_ = false; // bitmap_ holds a picture of this movie
  bool hasAlpha_ = false;
  uint64_t decodeCount_ = 0;
  TPixelStore bitmap_;
  TPixelStore work_;
  std::vector<uint8_t> data_;
  TJpegLoader jpeg_;
};

} // namespace vel
