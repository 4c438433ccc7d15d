/*
 * Builds the bytes of a ".m" motion movie for tests. The file is a head tag, a sound chunk, a
 * movie chunk and an index chunk. The movie chunk holds one 28-byte record header plus picture
 * data per frame. Records are measured first so that the neighbour and reference offsets, all
 * relative to a record's own start, are known before any header is written. The spec's damage
 * fields then override the frame count, the index or single reference deltas.
 */
#include "support/motion_movie_writer.h"

#include "base/stream.h"

namespace vel::test {

namespace {

// Every tag is exactly 8 bytes, which is why "MMOVSND " and "MMOVMOV " end in a space.
void WriteTag(TMemoryStream& s, const char* tag) { s.WriteBuffer(tag, 8); }

std::vector<uint8_t> PictureData(const TMotionPicture& p) {
  TMemoryStream s;
  // Types 0 and 1 store the JPEG bare, and type 2 prefixes each of its two JPEGs with its length.
  // Every other type writes width, height, then 3, 4 or 2 little bytes per pixel.
  if (p.type == 0 || p.type == 1) {
    s.WriteBuffer(p.jpeg.data(), p.jpeg.size());
  } else if (p.type == 2) {
    s.WriteI32(int32_t(p.jpeg.size()));
    s.WriteBuffer(p.jpeg.data(), p.jpeg.size());
    s.WriteI32(int32_t(p.alphaJpeg.size()));
    s.WriteBuffer(p.alphaJpeg.data(), p.alphaJpeg.size());
  } else {
    s.WriteI32(p.width);
    s.WriteI32(p.height);
    for (uint32_t v : p.pixels) {
      if (p.type == 16) {
        s.WriteU8(uint8_t(v));
        s.WriteU8(uint8_t(v >> 8));
        s.WriteU8(uint8_t(v >> 16));
      } else if (p.type == 17) {
        s.WriteU32(v);
      } else {
        s.WriteU16(uint16_t(v));
      }
    }
  }
  return s.TakeBytes();
}

} // namespace

std::vector<uint8_t> MakeMotionMovie(const TMotionMovieSpec& spec) {
  // Records first, to know every offset.
  std::vector<std::vector<uint8_t>> data;
  std::vector<int32_t> offsets;
  int32_t offset = 0;
  for (const TMotionFrameSpec& f : spec.frames) {
    data.push_back(f.referenceFrame ? std::vector<uint8_t>{} : PictureData(f.picture));
    offsets.push_back(offset);
    // 28 is the record header: seven int32 fields.
    offset += 28 + int32_t(data.back().size());
  }
  TMemoryStream block;
  const int32_t count = int32_t(spec.frames.size());
  for (int32_t i = 0; i < count; ++i) {
    const TMotionFrameSpec& f = spec.frames[size_t(i)];
    // The reference is the signed distance between record starts. For example, with records of 40
    // and 30 bytes, frame 2 referring to frame 0 gives 0 - 70 = -70.
    int32_t reference = f.referenceFrame ? offsets[size_t(*f.referenceFrame)] - offsets[size_t(i)] : 0;
    for (const auto& [frame, delta] : spec.referenceDeltas)
      if (frame == i) reference = delta;
    // Distances to the next and previous records, with 0 at either end.
    block.WriteI32(i + 1 < count ? offsets[size_t(i + 1)] - offsets[size_t(i)] : 0);
    block.WriteI32(i > 0 ? offsets[size_t(i - 1)] - offsets[size_t(i)] : 0);
    block.WriteI32(f.pictureId);
    block.WriteI32(0);
    block.WriteI32(reference);
    block.WriteI32(int32_t(data[size_t(i)].size()));
    block.WriteI32(f.referenceFrame ? 0 : f.picture.type);
    block.WriteBuffer(data[size_t(i)].data(), data[size_t(i)].size());
  }
  std::vector<std::pair<int32_t, int32_t>> index;
  if (spec.index) {
    index = *spec.index;
  } else if (spec.indexStep > 0) {
    // Entries go at frames 0, indexStep, 2*indexStep and so on, each paired with that record's
    // offset in the block.
    for (int32_t i = 0; i < count; i += spec.indexStep) index.emplace_back(i, offsets[size_t(i)]);
  }

  TMemoryStream s;
  WriteTag(s, "MMOVHEAD");
  s.WriteI32(1);
  WriteTag(s, "MMOVSND ");
  s.WriteI32(0);
  s.WriteI32(int32_t(spec.sound.size()));
  s.WriteI32(0);
  s.WriteBuffer(spec.sound.data(), spec.sound.size());
  WriteTag(s, "MMOVMOV ");
  s.WriteI32(0);
  s.WriteI32(spec.duration);
  s.WriteI32(spec.frameCount.value_or(count));
  s.WriteI32(0);
  s.WriteI32(0);
  s.WriteI32(int32_t(block.Size()));
  s.WriteBuffer(block.Memory(), size_t(block.Size()));
  WriteTag(s, "MMOVIDX ");
  s.WriteI32(0);
  s.WriteI32(int32_t(index.size()));
  for (const auto& [frame, at] : index) {
    s.WriteI32(frame);
    s.WriteI32(at);
  }
  return s.TakeBytes();
}

} // namespace vel::test
