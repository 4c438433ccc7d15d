/*
 * Reads a motion-movie container and decodes its frames into 32-bit pixels. Open parses a header,
 * a sound block, a movie header giving the frame block's size, and an index of frame and
 * byte-offset pairs, checking each size against the bytes left. SeekFrame walks the frames' linked
 * records from the nearest index entry or from the current frame. GetFrame follows reference
 * deltas to the record holding the picture and decodes it only if its picture id differs from the
 * one shown. Decoding writes work_ and swaps it into bitmap_ only on success, so a failed frame
 * keeps the last picture.
 */
#include "imaging/animation/motion_movie.h"
#include "imaging/image/image_codecs.h"

#include "base/stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace vel {

namespace {

constexpr int32_t kRawHeadSize = 8; // width and height before raw pixels

// Reads a little-endian 32-bit value.
int32_t ReadI32At(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The colour picture of a frame: sized by its JPEG, opaque.
class TColourSink final : public TJpegRowSink {
public:
  explicit TColourSink(TPixelStore& store) : store_(store) {}
  bool Begin(int32_t width, int32_t height, int32_t) override {
    // The store is emptied first, so a failed allocation leaves no stale picture of another size.
    store_ = TPixelStore();
    std::unique_ptr<TPixelStore> store = TryMakePixelStore(width, height);
    if (!store) return false;
    store_ = std::move(*store);
    return true;
  }
  void GreyRow(const uint8_t* row, int32_t y) override {
    uint32_t* out = store_.Row(y);
    // The grey value fills all three colour bytes with full alpha: 0x80 gives 0xFF808080.
    for (int32_t x = 0; x < store_.width; ++x) out[x] = 0xFF000000u | uint32_t(row[x]) * 0x010101u;
  }
  void ColourRow(const uint8_t* row, int32_t y) override {
    uint32_t* out = store_.Row(y);
    // Bytes 0, 1 and 2 of each pixel go to bits 0-7, 8-15 and 16-23.
    for (int32_t x = 0; x < store_.width; ++x, row += 3)
      out[x] = 0xFF000000u | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
  }

private:
  TPixelStore& store_;
};

// The alpha picture of a frame: a grey JPEG of the colour picture's size.
class TAlphaSink final : public TJpegRowSink {
public:
  explicit TAlphaSink(TPixelStore& store) : store_(store) {}
  bool Begin(int32_t width, int32_t height, int32_t format) override {
    // The alpha picture is accepted only as grey and only at the size the colour picture gave the
    // store, so the colour picture must be decoded first.
    return format == kGrey && width == store_.width && height == store_.height;
  }
  void GreyRow(const uint8_t* row, int32_t y) override {
    uint32_t* out = store_.Row(y);
    // Keeps the colour bits and replaces only the top byte.
    for (int32_t x = 0; x < store_.width; ++x) out[x] = (out[x] & 0x00FFFFFFu) | uint32_t(row[x]) << 24;
  }
  void ColourRow(const uint8_t*, int32_t) override {}

private:
  TPixelStore& store_;
};

// Each field is widened by repeating its high bits: red 31 gives 255, green 32 gives 130.
uint32_t Expand565(uint32_t v) {
  const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  return 0xFF000000u | ((r << 3) | (r >> 3)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 3));
}

// Each nibble times 17 fills a byte, from alpha in the top nibble down to the last: 0xF gives 255,
// 0x8 gives 136.
uint32_t Expand4444(uint32_t v) {
  return ((v >> 12) & 15) * 17u << 24 | ((v >> 8) & 15) * 17u << 16 | ((v >> 4) & 15) * 17u << 8 | (v & 15) * 17u;
}

} // namespace

std::pair<int32_t, int32_t> TMotionMovieIndex::FindNearest(int32_t frame) const {
  const int64_t n = int64_t(entries.size());
  // With fewer than two entries there is no spacing to estimate from, and frame 0 at offset 0 is
  // returned.
  if (n < 2) return {0, 0};
  // The spacing of the first two entries guesses where the search starts. With entries at frames
  // 0, 10, 20, 30 and 40 and frame 35, it starts at entry 2.
  const int64_t step = std::max<int64_t>(std::llabs(int64_t(entries[1].first) - entries[0].first), 1);
  // The loop then moves forward past every entry at or before frame. In the example it stops at
  // entry 4 (frame 40), with entry 3 (frame 30) as the earlier one.
  int64_t i = std::clamp<int64_t>(frame / step - 1, 0, n - 1);
  while (i < n && entries[size_t(i)].first <= frame) ++i;
  if (i >= n) return entries.back();
  if (i == 0) return entries[0];
  const auto& later = entries[size_t(i)];
  const auto& earlier = entries[size_t(i - 1)];
  // Ties go to the later entry, so frame 35 in the example gets frame 40.
  return std::llabs(int64_t(later.first) - frame) <= std::llabs(int64_t(earlier.first) - frame) ? later : earlier;
}

TMotionMovie::TMotionMovie() = default;

TMotionMovie::~TMotionMovie() = default;

// decodeCount_ is not reset here, so a changed count always means a new decode; with hasPicture_
// false GetFrame returns null.
void TMotionMovie::Close() {
  stream_.reset();
  frameBase_ = 0;
  header_ = {};
  sound_ = {};
  movie_ = {};
  index_ = {};
  frame_ = 0;
  frameOffset_ = 0;
  // -1 matches no frame, offset or picture id, so the first GetFrame after opening resolves and
  // decodes.
  decodedId_ = -1;
  resolvedFrame_ = -1;
  resolvedOffset_ = -1;
  triedOffset_ = -1;
  hasPicture_ = false;
  hasAlpha_ = false;
}

bool TMotionMovie::Open(std::unique_ptr<TStream> stream) {
  Close();
  if (!stream) return false;
  TStream& s = *stream;
  // The sound block's size must fit in the stream before its bytes are read.
  s.SetPosition(0);
  int32_t soundBytes = 0, indexCount = 0;
  bool ok = s.Read(header_.tag, 8) == 8 && s.TryReadI32(header_.value) && s.Read(sound_.tag, 8) == 8 &&
            s.TryReadI32(sound_.kept1) && s.TryReadI32(soundBytes) && s.TryReadI32(sound_.kept2) &&
            soundBytes >= 0 && soundBytes <= s.Remaining();
  if (ok && soundBytes > 0) {
    sound_.data.resize(size_t(soundBytes));
    s.ReadBuffer(sound_.data.data(), sound_.data.size());
  }
  ok = ok && s.Read(movie_.tag, 8) == 8 && s.TryReadI32(movie_.kept1) && s.TryReadI32(movie_.duration) &&
       s.TryReadI32(movie_.frameCount) && s.TryReadI32(movie_.kept2) && s.TryReadI32(movie_.kept3) &&
       s.TryReadI32(movie_.frameBlockSize) && movie_.frameBlockSize >= 0 && movie_.frameBlockSize <= s.Remaining() &&
       // Every frame has a record of its own, so the block bounds every walk.
       movie_.frameCount >= 0 && movie_.frameCount <= movie_.frameBlockSize / TMotionMovieFrame::kHeadSize;
  if (ok) {
    frameBase_ = s.Position();
    // Frame records are skipped now and read on demand; the index follows the frame block.
    s.SetPosition(frameBase_ + movie_.frameBlockSize);
    // Each index entry is 8 bytes, so the count is checked against the bytes left before resizing.
    ok = s.Read(index_.tag, 8) == 8 && s.TryReadI32(index_.kept) && s.TryReadI32(indexCount) && indexCount >= 0 &&
         int64_t(indexCount) * 8 <= s.Remaining();
  }
  if (ok) {
    index_.entries.resize(size_t(indexCount));
    for (auto& [frame, offset] : index_.entries) {
      frame = s.ReadI32();
      offset = s.ReadI32();
    }
    // frame_ and frameOffset_ are 0 from Close, so frame 0 is taken to start at the beginning of
    // the frame block.
    s.SetPosition(frameBase_);
  }
  if (!ok) {
    // A failure resets every field and drops the stream, so the movie is left closed.
    Close();
    return false;
  }
  // The stream is kept only after the whole layout checked out.
  stream_ = std::move(stream);
  return true;
}

void TMotionMovie::SeekTime(int32_t ms) {
  // A movie without a positive duration shows frame 0.
  if (movie_.duration <= 0) {
    SeekFrame(0);
    return;
  }
  const int64_t t = std::clamp<int64_t>(ms, 0, movie_.duration);
  // Time maps linearly to frames: 100 frames over 4000 ms puts 1000 ms at frame 25, and the full
  // duration is clamped to the last frame by SeekFrame.
  SeekFrame(int32_t(int64_t(movie_.frameCount) * t / movie_.duration));
}

bool TMotionMovie::ReadHead(int64_t offset, TMotionMovieFrame& head) {
  // The whole record must lie inside the frame block.
  if (!stream_ || offset < 0 || offset > int64_t(movie_.frameBlockSize) - TMotionMovieFrame::kHeadSize) return false;
  uint8_t bytes[TMotionMovieFrame::kHeadSize];
  stream_->SetPosition(frameBase_ + offset);
  if (stream_->Read(bytes, sizeof bytes) != sizeof bytes) return false;
  head.nextDelta = ReadI32At(bytes);
  head.previousDelta = ReadI32At(bytes + 4);
  head.pictureId = ReadI32At(bytes + 8);
  head.reserved = ReadI32At(bytes + 12);
  head.referenceDelta = ReadI32At(bytes + 16);
  head.dataSize = ReadI32At(bytes + 20);
  head.pictureType = ReadI32At(bytes + 24);
  return true;
}

void TMotionMovie::SeekFrame(int32_t n) {
  if (!stream_ || movie_.frameCount <= 0) return;
  const int32_t target = std::clamp(n, 0, movie_.frameCount - 1);
  if (target == frame_) return;
  // Start from the index entry nearest the target unless the current frame is nearer.
  auto [frame, entryOffset] = index_.FindNearest(target);
  int64_t offset = entryOffset;
  // The index entry is also dropped when its frame is outside the movie.
  if (std::llabs(int64_t(frame) - target) > std::llabs(int64_t(frame_) - target) || frame < 0 ||
      frame >= movie_.frameCount) {
    frame = frame_;
    offset = frameOffset_;
  }
  TMotionMovieFrame head;
  // Each step moves one frame toward the target, forward by nextDelta and backward by
  // previousDelta, so the walk takes at most frameCount steps.
  while (frame != target) {
    if (!ReadHead(offset, head)) return;
    const int32_t delta = frame < target ? head.nextDelta : head.previousDelta;
    // An unreadable record or a zero delta abandons the seek and leaves frame_ and frameOffset_ as
    // they were.
    if (delta == 0) return;
    offset += delta;
    frame += frame < target ? 1 : -1;
  }
  frame_ = target;
  frameOffset_ = offset;
}

bool TMotionMovie::Resolve(int64_t& offset) {
  offset = frameOffset_;
  TMotionMovieFrame head;
  // A chain longer than the movie has frames is a cycle.
  for (int64_t steps = 0; steps <= movie_.frameCount; ++steps) {
    if (!ReadHead(offset, head)) return false;
    // A zero reference delta means this record holds its own picture.
    if (head.referenceDelta == 0) return true;
    offset += head.referenceDelta;
  }
  return false;
}

const TPixelStore* TMotionMovie::GetFrame() {
  if (!stream_ || movie_.frameCount <= 0) return nullptr;
  // The reference chain is followed once per frame change.
  if (frame_ != resolvedFrame_) {
    resolvedFrame_ = frame_;
    // An offset of -1 marks an unresolved frame, and no decode is tried for it.
    if (!Resolve(resolvedOffset_)) resolvedOffset_ = -1;
  }
  TMotionMovieFrame head;
  // triedOffset_ is set before decoding, so a record that fails is not retried every call. Frames
  // sharing a picture id with the shown picture are not decoded again.
  if (resolvedOffset_ >= 0 && resolvedOffset_ != triedOffset_ && ReadHead(resolvedOffset_, head) &&
      (!hasPicture_ || head.pictureId != decodedId_)) {
    triedOffset_ = resolvedOffset_;
    DecodePicture(resolvedOffset_, head);
  }
  // After a failed frame the last good picture is returned.
  return hasPicture_ ? &bitmap_ : nullptr;
}

bool TMotionMovie::DecodePicture(int64_t offset, const TMotionMovieFrame& head) {
  const int64_t start = offset + TMotionMovieFrame::kHeadSize;
  // The picture data must lie inside the frame block.
  if (head.dataSize < 0 || start + head.dataSize > movie_.frameBlockSize) return false;
  try {
    data_.resize(size_t(head.dataSize));
    stream_->SetPosition(frameBase_ + start);
    stream_->ReadBuffer(data_.data(), data_.size());
    // Types below 16 are JPEG pictures; the raw decoder accepts only 16 to 19.
    const bool ok = head.pictureType < 16 ? DecodeJpegPicture(data_.data(), data_.size(), head.pictureType)
                                          : DecodeRawPicture(data_.data(), data_.size(), head.pictureType);
    if (!ok) return false;
  } catch (const std::exception&) {
    return false;
  }
  std::swap(bitmap_, work_);
  // Only JPEG type 2 and raw types 17 and 19 carry alpha.
  hasAlpha_ = head.pictureType == 2 || head.pictureType == 17 || head.pictureType == 19;
  decodedId_ = head.pictureId;
  hasPicture_ = true;
  ++decodeCount_;
  return true;
}

bool TMotionMovie::DecodeJpegPicture(const uint8_t* data, size_t size, int32_t type) {
  TColourSink colour(work_);
  // Types 0 and 1 are a single colour JPEG; type 2 is a colour JPEG then an alpha JPEG, each after
  // a 4-byte size.
  if (type == 0 || type == 1) return jpeg_.Decode(data, size, colour);
  if (type != 2 || size < 4) return false;
  const int64_t colourSize = ReadI32At(data);
  // The colour size leaves room for both size fields: 100 bytes allow at most 92.
  if (colourSize < 0 || colourSize > int64_t(size) - 8) return false;
  const uint8_t* alphaAt = data + 4 + colourSize;
  const int64_t alphaSize = ReadI32At(alphaAt);
  // The alpha size must fit in what remains after the colour data and both sizes.
  if (alphaSize < 0 || alphaSize > int64_t(size) - 8 - colourSize) return false;
  TAlphaSink alpha(work_);
  // The colour picture is decoded first because the alpha sink checks against the size it set.
  return jpeg_.Decode(data + 4, size_t(colourSize), colour) && jpeg_.Decode(alphaAt + 4, size_t(alphaSize), alpha);
}

bool TMotionMovie::DecodeRawPicture(const uint8_t* data, size_t size, int32_t type) {
  if (type < 16 || type > 19 || size < size_t(kRawHeadSize)) return false;
  const int32_t width = ReadI32At(data), height = ReadI32At(data + 4);
  // ImageSizeAllowed bounds the picture before any allocation.
  if (width <= 0 || height <= 0 || !ImageSizeAllowed(width, height)) return false;
  // Type 16 takes 3 bytes a pixel, 17 takes 4, and 18 and 19 take 2.
  const int64_t bytesPerPixel = type == 16 ? 3 : type == 17 ? 4 : 2;
  // The product is taken in 64 bits: 100 by 50 at type 18 needs 10000 bytes after the head.
  if (int64_t(width) * height * bytesPerPixel > int64_t(size) - kRawHeadSize) return false;
  work_ = TPixelStore(width, height);
  const uint8_t* p = data + kRawHeadSize;
  for (uint32_t& out : work_.pixels) {
    switch (type) {
    case 16: out = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; break;
    case 17: out = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; break;
    case 18: out = Expand565(uint32_t(p[0]) | uint32_t(p[1]) << 8); break;
    // Type 19 is the only one left here, as 4-bit-per-channel pixels.
    default: out = Expand4444(uint32_t(p[0]) | uint32_t(p[1]) << 8); break;
    }
    p += bytesPerPixel;
  }
  return true;
}

} // namespace vel
