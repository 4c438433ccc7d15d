/*
 * Reads animation files into TAnimationBmp's tree. LoadFromStream picks a loader by extension: for
 * ".b" it tries the tagged 11 and 10 layouts, then the older ABMP7 layout; picture extensions
 * build a one-picture animation. Tagged files are a run of 16-byte tags: a compressed data block
 * of motions, layers and 57-byte keys, then image and sound blocks. Their bytes go to the caches
 * under names built from the file path and each item's full name. Each loader calls BeginLoad
 * before filling and SetMotion(0) once everything is read; a failure part way returns false with
 * whatever was read so far.
 */
#include "base/bpe_stream.h"
#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/image/argb_image.h"

#include <algorithm>
#include <cstring>

namespace vel {
namespace {

constexpr int32_t kTagSize = 16;
constexpr int32_t kABMP7HeaderSize = 12;
constexpr int32_t kShortStringSize = 32;
// 32 name bytes plus 32 packed keys of 32 bytes give 1056 bytes per older-format layer.
constexpr int32_t kABMP7LayerSize = kShortStringSize + TABMPLayer10::MaxKeys * kABMP7KeySize;

// The text of a NUL-padded field before its first NUL.
std::string_view FieldText(const char* bytes, size_t size) { return {bytes, strnlen(bytes, size)}; }

// Reads a 16-byte tag; on a mismatch puts the stream back and returns "".
std::string ReadTag(TStream& stream) {
  char tag[kTagSize];
  if (stream.Read(tag, kTagSize) != size_t(kTagSize)) return {};
  return std::string(FieldText(tag, kTagSize));
}

bool ExpectTag(TStream& stream, std::string_view expected) {
  // Any mismatch, a short read included, restores the position, so the caller can try another tag
  // at the same place.
  const int64_t start = stream.Position();
  if (ReadTag(stream) == expected) return true;
  stream.SetPosition(start);
  return false;
}

// A short string of the older format: a length byte and up to 31 characters.
std::string ShortString(const uint8_t* field) {
  // The length byte is capped at 31, so the read never leaves the 32-byte field.
  const size_t length = std::min<size_t>(field[0], kShortStringSize - 1);
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

// Reads an int32 byte count and checks that many bytes remain.
bool ReadCount(TStream& stream, int32_t& n) { return stream.TryReadI32(n) && n >= 0 && n <= stream.Remaining(); }

// The compressed block of n bytes at the stream's position, expanded.
std::unique_ptr<TMemoryStream> ReadCompressed(TStream& stream) {
  int32_t n = 0;
  // The count is checked against the remaining bytes before the buffer is sized, so a bad count
  // allocates nothing.
  if (!ReadCount(stream, n)) return nullptr;
  auto packed = std::make_unique<TMemoryStream>();
  packed->SetSize(n);
  stream.ReadBuffer(packed->Memory(), size_t(n));
  return BpeDecompress(std::move(packed));
}

// An unknown format gives an empty extension, so its cache name carries none.
const char* PictureExtension(int32_t format) {
  switch (format) {
  case 0: return ".bmp";
  case 1: return ".jpg";
  case 2: case 3: return ".png";
  case 4: return ".m";
  default: return "";
  }
}

std::string_view Extension(std::string_view fileName) {
  // A dot only counts after the last slash, so "a.d/file" has no extension and "dir/x.B" gives
  // ".B".
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("\\/");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return fileName.substr(dot);
}

std::string_view WithoutExtension(std::string_view fileName) {
  return fileName.substr(0, fileName.size() - Extension(fileName).size());
}

std::string_view BaseName(std::string_view fileName) {
  const size_t slash = fileName.find_last_of("\\/");
  return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

// Callers pass a lowercased extension; anything unlisted, ".bmp" included, is format 0.
int32_t FormatOfExtension(std::string_view ext) {
  if (ext == ".jpg") return 1;
  if (ext == ".png") return 2;
  if (ext == ".m") return 4;
  return 0;
}

bool ReadLayer(TStream& s, TABMPLayer10& layer) {
  const int64_t start = s.Position();
  // The tag sets the version; on no match the stream is put back and the layer stays unread.
  const std::string tag = ReadTag(s);
  int32_t version = 0;
  if (tag == "ablayer10") version = 10;
  else if (tag == "ablayer11") version = 11;
  else if (tag == "ablayer12") version = 12;
  else {
    s.SetPosition(start);
    return false;
  }
  layer.version = version;
  uint8_t count = 0;
  if (!ReadStreamString(&s, layer.layerName) || !s.TryReadU8(count)) return false;
  // Version 10 layers store no mode byte.
  if (version != 10 && !s.TryReadU8(layer.mode)) return false;
  // Keys past the 32 a layer holds are read and dropped.
  layer.keyCount = 0;
  uint8_t record[kABMPKeySize];
  // Every stored record is consumed, even past 32, so the stream stays aligned for the next layer.
  for (int32_t i = 0; i < count; ++i) {
    if (s.Read(record, kABMPKeySize) != size_t(kABMPKeySize)) return false;
    if (i >= TABMPLayer10::MaxKeys) continue;
    ABMPKeyRecord key = ReadABMPKey(record);
    // Before version 12, stored types 4 and 5 move up by one to the version-12 numbering, where 4
    // is rotated.
    if (version != 12 && (key.drawType == 4 || key.drawType == 5)) ++key.drawType;
    layer.keys[i] = key;
    layer.keyCount = i + 1;
  }
  return true;
}

bool ReadMotion(TStream& s, TABMPMotion10& motion) {
  if (!ExpectTag(s, "abmotion10")) return false;
  uint8_t count = 0;
  if (!ReadStreamString(&s, motion.motionName) || !s.TryReadU8(count)) return false;
  // Clearing drops the two default layers that a new motion starts with; at most 255 layers come
  // from the count byte.
  motion.layers.clear();
  for (int32_t i = 0; i < count; ++i)
    if (!ReadLayer(s, motion.AddLayer())) return false;
  return true;
}

} // namespace

void TAnimationBmp::BeginLoad(std::string_view fileName) {
  Clear();
  hitScanMotion_ = -1;
  // "dir/anim.b" gives the name "anim" and the cache prefix "dir/anim".
  SetName(std::string(WithoutExtension(BaseName(fileName))));
  cachePrefix_ = std::string(WithoutExtension(fileName));
}

bool TAnimationBmp::LoadFromStream(TStream* stream, std::string_view fileName) {
  if (!stream) return false;
  const std::string ext = SJISLowerCase(Extension(fileName));
  // Each tagged loader rewinds on a wrong magic, so the next one starts at the same place.
  if (ext == ".b") return LoadABMP11(*stream, fileName) || LoadABMP10(*stream, fileName) || LoadABMP7(*stream, fileName);
  // The extension is lowercased first, so ".PNG" is accepted.
  if (ext == ".bmp" || ext == ".jpg" || ext == ".png" || ext == ".m") return LoadSinglePicture(*stream, fileName);
  return false;
}

bool TAnimationBmp::LoadABMP11(TStream& stream, std::string_view fileName) {
  return LoadTagged(stream, fileName, "abmp11", 11);
}

bool TAnimationBmp::LoadABMP10(TStream& stream, std::string_view fileName) {
  return LoadTagged(stream, fileName, "abmp10", 10);
}

bool TAnimationBmp::LoadTagged(TStream& stream, std::string_view fileName, std::string_view magic, int32_t version) {
  if (!ExpectTag(stream, magic)) return false;
  BeginLoad(fileName);
  // The three blocks must come in this order.
  if (!ReadDataBlock(stream) || !ReadImageBlock(stream) || !ReadSoundBlock(stream)) return false;
  version_ = version;
  // Version 10 has no layer mode bytes, so each motion's first layer is made to open a group.
  if (version == 10)
    for (auto& motion : data_.motions)
      if (!motion->layers.empty()) motion->layers[0]->mode = 1;
  SetMotion(0);
  return true;
}

// Everything after the tag is read from the expanded block; clearing drops the default motion
// before the stored ones are added.
bool TAnimationBmp::ReadDataBlock(TStream& stream) {
  if (!ExpectTag(stream, "abdata10")) return false;
  auto block = ReadCompressed(stream);
  if (!block) return false;
  TMemoryStream& s = *block;
  uint8_t count = 0;
  if (!ReadStreamString(&s, data_.dataName) || !s.TryReadI32(data_.width) || !s.TryReadI32(data_.height) ||
      !s.TryReadU8(count))
    return false;
  data_.motions.clear();
  for (int32_t i = 0; i < count; ++i)
    if (!ReadMotion(s, data_.AddMotion())) return false;
  return true;
}

// The image block is not compressed.
bool TAnimationBmp::ReadImageBlock(TStream& stream) {
  if (!ExpectTag(stream, "abimage10")) return false;
  uint8_t count = 0;
  if (!stream.TryReadU8(count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!ExpectTag(stream, "abimgdat10")) return false;
    TABMPImageData10& item = image_.Add();
    uint8_t format = 0;
    int32_t n = 0;
    if (!ReadStreamString(&stream, item.label) || !stream.TryReadU8(format) || !ReadCount(stream, n)) return false;
    item.format = format;
    // Items are kept even when empty or undecodable, so item positions still match the image
    // indexes in the keys.
    if (n > 0) item.LoadPicture(stream, n, CacheName(item, PictureExtension(format)));
  }
  return true;
}

bool TAnimationBmp::ReadSoundBlock(TStream& stream) {
  if (!ExpectTag(stream, "absound10")) return false;
  uint8_t count = 0;
  if (!stream.TryReadU8(count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!ExpectTag(stream, "absnddat10")) return false;
    TABMPSoundData10& item = sound_.Add();
    uint8_t format = 0;
    int32_t n = 0;
    if (!ReadStreamString(&stream, item.label) || !stream.TryReadU8(format) || !ReadCount(stream, n)) return false;
    item.format = format;
    // Format 1 is cached as ".ogg", any other as ".wav".
    item.LoadSound(stream, n, CacheName(item, format == 1 ? ".ogg" : ".wav"));
  }
  return true;
}

// The 12-byte header holds "ABMP7" in its first 8 bytes, the motion count at byte 8, the picture
// format at byte 10 and the sound count at byte 11. It is followed by a compressed motion block,
// one picture and the sounds.
bool TAnimationBmp::LoadABMP7(TStream& stream, std::string_view fileName) {
  const int64_t start = stream.Position();
  uint8_t header[kABMP7HeaderSize];
  if (stream.Read(header, kABMP7HeaderSize) != size_t(kABMP7HeaderSize) ||
      FieldText(reinterpret_cast<const char*>(header), 8) != "ABMP7") {
    stream.SetPosition(start);
    return false;
  }
  BeginLoad(fileName);
  const int32_t motionCount = header[8];
  const int32_t pictureFormat = header[10];
  const int32_t soundCount = header[11];

  auto block = ReadCompressed(stream);
  if (!block) return false;
  const uint8_t* bytes = block->Memory();
  const int64_t size = block->Size();
  int64_t at = 0;
  data_.motions.clear();
  data_.version = 7;
  for (int32_t m = 0; m < motionCount; ++m) {
    // Room for the 32-byte name and the 4-byte layer count is checked before either is read.
    if (size - at < kShortStringSize + 4) return false;
    TABMPMotion10& motion = data_.AddMotion();
    motion.version = 7;
    motion.motionName = ShortString(bytes + at);
    block->SetPosition(at + kShortStringSize);
    const int32_t layerCount = block->ReadI32();
    at += kShortStringSize + 4;
    // The count is capped by the whole layers left, so reading 1056 bytes per layer never passes
    // the block's end.
    if (layerCount < 0 || layerCount > (size - at) / kABMP7LayerSize) return false;
    motion.layers.clear();
    // Playback keeps 256 layers; further layers are skipped.
    for (int32_t l = 0; l < layerCount; ++l, at += kABMP7LayerSize) {
      // Skipped layers still advance at, keeping later motions aligned.
      if (l >= MaxLayers) continue;
      TABMPLayer10& layer = motion.AddLayer();
      layer.version = 7;
      layer.layerName = ShortString(bytes + at);
      const uint8_t* keys = bytes + at + kShortStringSize;
      for (int32_t k = 0; k < TABMPLayer10::MaxKeys; ++k)
        layer.keys[k] = ConvertABMP7Key(keys + k * kABMP7KeySize, keys + std::max(k - 1, 0) * kABMP7KeySize);
      layer.keyCount = TABMPLayer10::MaxKeys;
    }
    if (!motion.layers.empty()) motion.layers[0]->mode = 1;
  }

  int32_t n = 0;
  // The one picture's byte count follows the compressed block and is checked against the bytes
  // left.
  if (!ReadCount(stream, n)) return false;
  TABMPImageData10& picture = image_.Add();
  picture.format = pictureFormat;
  picture.label = "NoName";
  if (n > 0) picture.LoadPicture(stream, n, CacheName(picture, PictureExtension(pictureFormat)));

  for (int32_t i = 0; i < soundCount; ++i) {
    uint8_t entry[kShortStringSize + 4];
    if (stream.Read(entry, sizeof entry) != sizeof entry) return false;
    TABMPSoundData10& item = sound_.Add();
    item.format = 1;
    item.label = ShortString(entry);
    TMemoryStream countField(entry + kShortStringSize, 4);
    // Each sound entry holds a 32-byte name followed by its byte count.
    const int32_t count = countField.ReadI32();
    if (count < 0 || count > stream.Remaining()) return false;
    item.LoadSound(stream, count, CacheName(item, ".ogg"));
  }
  version_ = 7;
  SetMotion(0);
  return true;
}

// Builds an animation around one picture or movie: its size becomes the animation size and the
// first layer gets three picture keys.
bool TAnimationBmp::LoadSinglePicture(TStream& stream, std::string_view fileName) {
  BeginLoad(fileName);
  const std::string ext = SJISLowerCase(Extension(fileName));
  const std::string cacheName = std::string(WithoutExtension(fileName)) + ext;
  TABMPImageData10& item = image_.Add();
  item.label = std::string(BaseName(fileName));
  const int32_t format = FormatOfExtension(ext);
  item.format = format;
  if (!item.LoadPicture(stream, stream.Remaining(), cacheName)) return false;
  const TARGB8888* picture = item.GetImage();
  data_.width = picture->GetWidth();
  data_.height = picture->GetHeight();

  TABMPLayer10& layer = *data_.motions[0]->layers[0];
  // Still pictures report 0, so they, like movies shorter than 51 ms, get 1000 ms.
  const int32_t duration = item.GetDuration() < 51 ? 1000 : item.GetDuration();
  layer.keyCount = 3;
  for (int32_t i = 0; i < 3; ++i) {
    ABMPKeyRecord& key = layer.keys[i];
    key.drawType = 2;
    key.movieTime = i == 0 ? 0 : duration;
  }
  layer.keys[2].action = 1;
  layer.keys[2].args[0] = 1;
  // Moves key 1 to the duration and key 2 by the same amount. If keys 1 and 2 sit at 1000 and
  // 2000, a 3000 ms movie puts them at 3000 and 4000.
  layer.ShiftKeyTimes(1, duration - layer.keys[1].time);
  SetMotion(0);
  return true;
}

bool TAnimationBmp::LoadImageData(int32_t index, TStream* stream, std::string_view fileName) {
  // Replaces the picture of an existing item only; an index out of range returns false.
  if (!stream || index < 0 || index >= int32_t(image_.items.size())) return false;
  TABMPImageData10& item = *image_.items[size_t(index)];
  const std::string ext = SJISLowerCase(Extension(fileName));
  item.format = FormatOfExtension(ext);
  return item.LoadPicture(*stream, stream->Remaining(), std::string(WithoutExtension(fileName)) + ext);
}

std::string TAnimationBmp::CacheName(const TABMPBaseClass& item, std::string_view ext) const {
  // The item's full name loses its first Name().size() characters, which are replaced by the path
  // prefix. With name "anim" and prefix "dir/anim", "anim_X" becomes "dir/anim_X" plus the
  // extension.
  return cachePrefix_ + item.FullName().substr(Name().size()) + std::string(ext);
}

} // namespace vel
