// The image object's save record: the state block, the sixteen effect
// strings, the user integers and texts, then the kept layers whose
// present-flags the block sets, as JPEG pictures.
#include "base/hash_file_pack.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/image_codecs.h"
#include "objects/image_lib.h"

#include <cstring>

namespace vel {

namespace {

// Each name field of the block is 128 bytes: up to 127 characters and a terminating zero.
constexpr size_t NameField = TImageLib::MaxNameLength + 1;

class TBlockWriter {
public:
  void I32(int32_t v) { stream.WriteI32(v); }
  void U8(uint8_t v) { stream.WriteU8(v); }
  void Name(const std::string& s) {
    std::array<char, NameField> field{};
    // Longer names are cut, and the zero-filled rest of the field ends the name.
    std::memcpy(field.data(), s.data(), std::min(s.size(), NameField - 1));
    stream.WriteBuffer(field.data(), field.size());
  }
  TMemoryStream stream;
};

class TBlockReader {
public:
  explicit TBlockReader(std::vector<uint8_t> bytes) : stream(std::move(bytes)) {}
  int32_t I32() { return stream.ReadI32(); }
  uint8_t U8() { return stream.ReadU8(); }
  bool Flag() { return stream.ReadU8() != 0; }
  std::string Name() {
    std::array<char, NameField> field{};
    stream.ReadBuffer(field.data(), field.size());
    // strnlen stops at the first zero or at 127 characters, so a field without a zero still gives
    // a bounded name.
    return std::string(field.data(), strnlen(field.data(), NameField - 1));
  }
  TMemoryStream stream;
};

} // namespace

// The field order here must match ReadBlock's field for field, or every later value shifts.
std::vector<uint8_t> TImageLib::WriteBlock() const {
  TBlockWriter w;
  w.U8(active_);
  w.U8(visible_);
  // The animation's current motion is written in the slot ReadBlock reads into cell_.
  for (int32_t v : {alpha_, animation_->GetMotion(), x_, y_, z_, fromX_, fromY_, fromZ_, toX_, toY_, toZ_,
                    moveRemaining_, moveDuration_})
    w.I32(v);
  w.U8(easing_);
  for (int32_t v : {fromAlpha_, toAlpha_, fadeRemaining_, fadeDuration_, hit_.a, hit_.b, hit_.c, hit_.d, clip_.a,
                    clip_.b, clip_.c, clip_.d, mouseX_, mouseY_, anchorX_, anchorY_, eventMask_, drawMask_, hotX_,
                    hotY_})
    w.I32(v);
  w.U8(scriptFlag_);
  for (int32_t v : {soundChannel_, lipSyncChannel_, soundVolume_}) w.I32(v);
  w.U8(paused_);
  w.U8(temp_);
  w.U8(isRect_);
  for (int32_t v : {rect_.x, rect_.y, rect_.w, rect_.h, int32_t(rect_.colour)}) w.I32(v);
  // A layer's flag is set only when it has a JPEG form. SaveToStream writes exactly those layers,
  // so the flags match the layers that follow.
  for (const TKeptLayer& layer : kept_) w.U8(!layer.name.empty() && !layer.jpeg.empty());
  for (const std::string& name : names_) w.Name(name);
  for (const std::string& name : rememberedNames_) w.Name(name);
  w.U8(rememberedVisible_);
  w.Name(rememberedMotion_);
  for (int32_t i = 0; i < TAnimationBmp::MaxLayers; ++i) w.I32(animation_->LayerTime(i));
  for (int32_t i = 0; i < TAnimationBmp::MaxLayers; ++i) w.I32(animation_->LayerWait(i));
  std::vector<uint8_t> block = w.stream.TakeBytes();
  // Zero bytes pad the block up to BlockSize, so the reader can always take a fixed length.
  block.resize(BlockSize);
  return block;
}

void TImageLib::EncodeKeptLayers() {
  for (TKeptLayer& layer : kept_) {
    // Empty slots and layers already encoded are skipped, so each layer is encoded only once.
    if (layer.name.empty() || !layer.jpeg.empty()) continue;
    try {
      TMemoryStream in(layer.bytes);
      const std::unique_ptr<TPixelStore> picture = DecodeImageStream(in, layer.name);
      if (!picture) continue;
      TMemoryStream out;
      EncodeJpegStream(*picture, out, 90);
      layer.jpeg = out.TakeBytes();
    } catch (const std::exception&) {
      layer.jpeg.clear();
    }
  }
}

bool TImageLib::SaveToStream(TStream& stream) {
  EncodeKeptLayers();
  const std::vector<uint8_t> block = WriteBlock();
  stream.WriteBuffer(block.data(), block.size());
  // The effects, user values and layers follow the block in the same order LoadFromStream reads
  // them.
  for (const std::string& effect : effects_) WriteStreamString(&stream, effect);
  stream.WriteI32(int32_t(userInts_.size()));
  for (int32_t v : userInts_) stream.WriteI32(v);
  stream.WriteI32(int32_t(userTexts_.size()));
  for (const std::string& text : userTexts_) WriteStreamString(&stream, text);
  for (const TKeptLayer& layer : kept_) {
    if (layer.name.empty() || layer.jpeg.empty()) continue;
    // The layer is saved under its name with ".jpg", matching the JPEG bytes it carries.
    WriteStreamString(&stream, ChangeFileExt(layer.name, ".jpg"));
    stream.WriteI32(int32_t(layer.jpeg.size()));
    stream.WriteBuffer(layer.jpeg.data(), layer.jpeg.size());
  }
  return true;
}

bool TImageLib::ReadBlock(TStream& stream, std::array<bool, KeptLayerCount>& present, TLayerTable& clocks,
                          TLayerTable& waits) {
  std::vector<uint8_t> bytes(BlockSize);
  // A short read fails before any field is assigned.
  if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  TBlockReader r(std::move(bytes));
  active_ = r.Flag();
  visible_ = r.Flag();
  for (int32_t* v : {&alpha_, &cell_, &x_, &y_, &z_, &fromX_, &fromY_, &fromZ_, &toX_, &toY_, &toZ_,
                     &moveRemaining_, &moveDuration_})
    *v = r.I32();
  easing_ = r.U8();
  for (int32_t* v : {&fromAlpha_, &toAlpha_, &fadeRemaining_, &fadeDuration_, &hit_.a, &hit_.b, &hit_.c, &hit_.d,
                     &clip_.a, &clip_.b, &clip_.c, &clip_.d, &mouseX_, &mouseY_, &anchorX_, &anchorY_, &eventMask_,
                     &drawMask_, &hotX_, &hotY_})
    *v = r.I32();
  scriptFlag_ = r.U8();
  for (int32_t* v : {&soundChannel_, &lipSyncChannel_, &soundVolume_}) *v = r.I32();
  paused_ = r.Flag();
  temp_ = r.U8();
  isRect_ = r.Flag();
  for (int32_t* v : {&rect_.x, &rect_.y, &rect_.w, &rect_.h}) *v = r.I32();
  rect_.colour = uint32_t(r.I32());
  for (bool& flag : present) flag = r.Flag();
  for (std::string& name : names_) name = r.Name();
  for (std::string& name : rememberedNames_) name = r.Name();
  rememberedVisible_ = r.Flag();
  rememberedMotion_ = r.Name();
  for (int32_t& v : clocks) v = r.I32();
  for (int32_t& v : waits) v = r.I32();
  // Values from the record are held to their ranges. Example: 5000 ms left of a 1000 ms move
  // becomes 1000.
  alpha_ = std::clamp(alpha_, 0, 255);
  fromAlpha_ = std::clamp(fromAlpha_, 0, 255);
  toAlpha_ = std::clamp(toAlpha_, 0, 255);
  moveRemaining_ = std::clamp(moveRemaining_, 0, std::max(moveDuration_, 0));
  fadeRemaining_ = std::clamp(fadeRemaining_, 0, std::max(fadeDuration_, 0));
  soundVolume_ = std::clamp(soundVolume_, 0, 255);
  return true;
}

// A kept layer as saved: name, size and JPEG bytes; it is kept as a BMP under
// the name with ".bmp", and its JPEG bytes are kept for the next save.
bool TImageLib::ReadKeptLayer(TStream& stream, TKeptLayer& layer) {
  std::string name;
  int32_t size = 0;
  if (!ReadStreamString(&stream, name) || !stream.TryReadI32(size)) return false;
  // The size is checked against the cap and the bytes left before anything is allocated.
  if (size <= 0 || size > MaxKeptLayerBytes || size > stream.Remaining()) return false;
  layer.jpeg.resize(size_t(size));
  stream.ReadBuffer(layer.jpeg.data(), layer.jpeg.size());
  TMemoryStream jpeg(layer.jpeg);
  const std::unique_ptr<TPixelStore> picture = DecodeJpgStream(jpeg);
  if (!picture) return false;
  TARGB8888 image;
  image.AssignBitmap(picture.get());
  TMemoryStream bmp;
  if (!image.SaveToStream(&bmp)) return false;
  // The decoded picture is kept as a BMP under the ".bmp" name, which OpenLayer later matches
  // exactly.
  layer.name = ChangeFileExt(name, ".bmp");
  layer.bytes = bmp.TakeBytes();
  return true;
}

bool TImageLib::LoadFromStream(TStream& stream) {
  // The object is emptied first; a load that fails part-way leaves whatever was read so far.
  animation_->Clear();
  ClearState();
  kept_ = {};
  std::array<bool, KeptLayerCount> present{};
  TLayerTable clocks{}, waits{};
  if (!ReadBlock(stream, present, clocks, waits)) return false;
  for (std::string& effect : effects_)
    if (!ReadStreamString(&stream, effect)) return false;
  int32_t count = 0;
  // Counts above MaxUserValues or below zero reject the record, matching the limit the setters
  // apply.
  if (!stream.TryReadI32(count) || count < 0 || size_t(count) > MaxUserValues) return false;
  userInts_.resize(size_t(count));
  for (int32_t& v : userInts_)
    if (!stream.TryReadI32(v)) return false;
  if (!stream.TryReadI32(count) || count < 0 || size_t(count) > MaxUserValues) return false;
  userTexts_.resize(size_t(count));
  for (std::string& text : userTexts_)
    if (!ReadStreamString(&stream, text)) return false;
  for (size_t i = 0; i < present.size(); ++i)
    if (present[i] && !ReadKeptLayer(stream, kept_[i])) return false;
  // Copied before LoadNames, which resets cell_ to the new animation's motion.
  const int32_t cell = cell_;
  // A save of an earlier run may name a picture that run's player chose; the
  // rest of the save still loads.
  ForgetImportsOfEarlierRuns(names_);
  ForgetImportsOfEarlierRuns(rememberedNames_);
  // Loads with kept layers allowed, so capture names are served from the layers just read.
  if (!isRect_ && !names_[0].empty() && !LoadNames(names_, true)) return false;
  SetSoundVolume(soundVolume_);
  animation_->SetChannels(lipSyncChannel_, soundChannel_);
  // The saved motion is set on the animation directly, without SetMotion's range check or its
  // showing of the image.
  animation_->SetMotion(cell);
  cell_ = animation_->GetMotion();
  for (int32_t i = 0; i < TAnimationBmp::MaxLayers; ++i) {
    animation_->SetLayerTime(i, clocks[size_t(i)]);
    animation_->SetLayerWait(i, waits[size_t(i)]);
  }
  // The keys in force at the restored clocks have been entered already: the
  // next tick must not run their actions again.
  animation_->SyncKeys();
  return true;
}

} // namespace vel
