/*
 * Builds the bytes of two animation file layouts for tests: the tagged abmp10/abmp11 format and
 * the ABMP7 format. Both write their motions, layers and keys into a memory stream, and
 * WriteCompressed appends it BPE-compressed behind a 32-bit length. The pictures and sounds are
 * then appended uncompressed. Tags are zero-padded 16-byte fields, and most counts are single
 * bytes, so a count above 255 is cut to its low byte. PictureKey, TextLayer and HitLayer build the
 * common keys and layers that specs are made from.
 */
#include "support/abmp_writer.h"

#include "base/bpe_stream.h"
#include "base/stream.h"
#include "base/stream_string.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vel::test {
namespace {

// Copies at most size bytes and zero-fills the rest, so longer text is cut and the field is always
// exactly size bytes.
void WriteField(TStream& s, const std::string& text, size_t size) {
  std::vector<char> field(size, 0);
  std::memcpy(field.data(), text.data(), std::min(text.size(), size));
  s.WriteBuffer(field.data(), size);
}

void WriteTag(TStream& s, const std::string& tag) { WriteField(s, tag, 16); }

// A length byte and up to 31 characters in 32 bytes.
void WriteShortString(TStream& s, const std::string& text) {
  const size_t length = std::min<size_t>(text.size(), 31);
  s.WriteU8(uint8_t(length));
  // The field gets the already-cut text, so its contents agree with the length byte.
  WriteField(s, text.substr(0, length), 31);
}

void WriteCompressed(TStream& out, TMemoryStream& plain) {
  plain.SetPosition(0);
  auto packed = BpeCompress(std::make_unique<TMemoryStream>(plain.Bytes()));
  // The compressed size comes first so a reader knows where the following blocks begin.
  out.WriteI32(int32_t(packed->Size()));
  out.WriteBuffer(packed->Memory(), size_t(packed->Size()));
}

void WriteItems(TStream& s, const std::string& blockTag, const std::string& itemTag,
                const std::vector<TABMPItemSpec>& items) {
  WriteTag(s, blockTag);
  // The item count is one byte, followed by each item's tag, label, format, 32-bit size and bytes.
  s.WriteU8(uint8_t(items.size()));
  for (const TABMPItemSpec& item : items) {
    WriteTag(s, itemTag);
    WriteStreamString(&s, item.label);
    s.WriteU8(item.format);
    s.WriteI32(int32_t(item.bytes.size()));
    s.WriteBuffer(item.bytes.data(), item.bytes.size());
  }
}

// The 57-byte key record.
void WriteKey(TStream& s, const ABMPKeyRecord& k) {
  s.WriteI32(k.time);
  for (uint8_t v : {k.drawType, k.blend, k.image, k.image2}) s.WriteU8(v);
  for (int16_t v : k.source) s.WriteU16(uint16_t(v));
  s.WriteI32(k.movieTime);
  s.WriteI32(k.time2);
  for (int16_t v : k.rect) s.WriteU16(uint16_t(v));
  s.WriteU16(uint16_t(k.priority));
  s.WriteU16(uint16_t(k.angle));
  s.WriteU32(k.addColour);
  s.WriteU32(k.mulColour);
  // Zero bytes sit between the mode fields; the args come last.
  for (uint8_t v : {k.opacity, k.sourceMode, uint8_t(0), uint8_t(0), k.positionMode, uint8_t(0), uint8_t(0),
                    k.colourMode, k.action})
    s.WriteU8(v);
  for (uint8_t v : k.args) s.WriteU8(v);
}

} // namespace

Bytes WriteABMP(const TABMPSpec& spec, int32_t version) {
  TMemoryStream data;
  WriteStreamString(&data, spec.dataName);
  data.WriteI32(spec.width);
  data.WriteI32(spec.height);
  data.WriteU8(uint8_t(spec.motions.size()));
  for (const TABMPMotionSpec& motion : spec.motions) {
    WriteTag(data, "abmotion10");
    WriteStreamString(&data, motion.name);
    data.WriteU8(uint8_t(motion.layers.size()));
    for (const TABMPLayerSpec& layer : motion.layers) {
      // The layer tag becomes ablayer10, ablayer11 or ablayer12.
      WriteTag(data, "ablayer" + std::to_string(layer.tag));
      WriteStreamString(&data, layer.name);
      data.WriteU8(uint8_t(layer.keys.size()));
      // Only tag 10 layers omit the mode byte, matching the spec's tag field.
      if (layer.tag != 10) data.WriteU8(layer.mode);
      for (const ABMPKeyRecord& key : layer.keys) WriteKey(data, key);
    }
  }

  TMemoryStream out;
  // With the default version this writes abmp11, padded to 16 bytes like every tag.
  WriteTag(out, "abmp" + std::to_string(version));
  WriteTag(out, "abdata10");
  WriteCompressed(out, data);
  WriteItems(out, "abimage10", "abimgdat10", spec.pictures);
  WriteItems(out, "absound10", "absnddat10", spec.sounds);
  return out.TakeBytes();
}

Bytes PackABMP7Key(const TABMP7KeySpec& key) {
  TMemoryStream s;
  s.WriteI32(key.time);
  for (int16_t v : key.source) s.WriteU16(uint16_t(v));
  for (int16_t v : key.rect) s.WriteU16(uint16_t(v));
  s.WriteU16(uint16_t(key.priority));
  s.WriteU32(key.colour);
  // 4 + 8 + 8 + 2 + 4 + 6 bytes make the 32 of a packed key.
  for (uint8_t v : {key.code, key.sourceMode, key.positionMode, key.colourMode, key.action, key.arg}) s.WriteU8(v);
  return s.TakeBytes();
}

Bytes WriteABMP7(const TABMP7Spec& spec) {
  TMemoryStream data;
  for (const TABMP7MotionSpec& motion : spec.motions) {
    WriteShortString(data, motion.name);
    data.WriteI32(int32_t(motion.layers.size()));
    for (const TABMP7LayerSpec& layer : motion.layers) {
      WriteShortString(data, layer.name);
      // Each layer always holds 32 key slots of 32 bytes; keys past the 32nd are not written, and
      // missing ones are zeros.
      for (size_t k = 0; k < 32; ++k) {
        const Bytes packed = k < layer.keys.size() ? PackABMP7Key(layer.keys[k]) : Bytes(32, 0);
        data.WriteBuffer(packed.data(), packed.size());
      }
    }
  }

  TMemoryStream out;
  WriteField(out, "ABMP7", 8);
  // The motion count, a zero byte, the picture format and the sound count follow the 8-byte ABMP7
  // field, one byte each.
  for (uint8_t v : {uint8_t(spec.motions.size()), uint8_t(0), spec.pictureFormat, uint8_t(spec.sounds.size())})
    out.WriteU8(v);
  WriteCompressed(out, data);
  // The single picture is stored whole behind its 32-bit length.
  out.WriteI32(int32_t(spec.picture.size()));
  out.WriteBuffer(spec.picture.data(), spec.picture.size());
  for (const TABMPItemSpec& sound : spec.sounds) {
    // Each sound is a 32-byte short-string label, a 32-bit size and its bytes.
    WriteShortString(out, sound.label);
    out.WriteI32(int32_t(sound.bytes.size()));
    out.WriteBuffer(sound.bytes.data(), sound.bytes.size());
  }
  return out.TakeBytes();
}

bool WriteABMPFile(const std::filesystem::path& path, const TABMPSpec& spec) {
  const Bytes file = WriteABMP(spec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  // Closing flushes the stream first, so a failed write or flush shows in the state checked on
  // return.
  out.close();
  return bool(out);
}

ABMPKeyRecord PictureKey(int32_t time, uint8_t image, int16_t x, int16_t y, int16_t priority) {
  ABMPKeyRecord k;
  k.time = time;
  k.drawType = 2;
  k.image = image;
  // Width and height stay 0; only the position is set.
  k.rect = {x, y, 0, 0};
  k.priority = priority;
  return k;
}

TABMPLayerSpec TextLayer(int16_t x, int16_t y, int16_t width, int16_t height) {
  constexpr uint8_t kNoPicture = 255;
  ABMPKeyRecord key = PictureKey(0, kNoPicture, x, y, 1);
  key.source = {0, 0, width, height};
  // Tag 12, mode 0 and a single key at time 0; HitLayer below builds its layer the same way.
  return {"*messurface", 12, 0, {key}};
}

TABMPLayerSpec HitLayer(int16_t width, int16_t height) {
  ABMPKeyRecord area = PictureKey(0, 0, 0, 0, 0);
  area.drawType = 6;
  area.rect = {0, 0, width, height};
  return {"hit", 12, 0, {area}};
}

} // namespace vel::test
