/*
 * Builds the tree of animation-bitmap nodes: a data node owns motions, each motion owns layers of
 * timed keys, and image and sound nodes own numbered items. Every node keeps its owner, its name
 * and a keep flag, and each child is created with its parent's keep flag. Constructors call Clear,
 * so a new data node already holds one motion with two empty layers. Image items decode their
 * picture through a memory stream and keep its raw bytes only when the keep flag is set.
 */
#include "imaging/abmp_tree.h"

#include "base/sjis_text.h"
#include "base/stream.h"
#include "imaging/argb_image.h"

#include <algorithm>

namespace vel {

// Joins names up the owner chain, so a layer under a motion under a data node is
// "Data_Motion_Layer".
std::string TABMPBaseClass::FullName() const {
  return owner_ ? owner_->FullName() + "_" + name_ : name_;
}

TABMPLayer10::TABMPLayer10(TABMPBaseClass* owner, uint8_t keep) : TABMPBaseClass(owner, "Layer", keep) { Clear(); }

void TABMPLayer10::Clear() {
  layerName = "NoName";
  keyCount = 0;
  mode = 0;
  // Every slot, used or not, is reset and spaced 1000 apart, so slot 3 starts at 3000.
  for (int32_t i = 0; i < MaxKeys; ++i) {
    keys[i] = ABMPKeyRecord{};
    keys[i].time = i * 1000;
  }
}

// Returns the last key whose time is at or before t, assuming ascending times: times 0, 1000, 2000
// and t = 1500 give 1; t before the first key, or no keys, gives -1.
int32_t TABMPLayer10::FindKey(int32_t t) const {
  int32_t found = -1;
  for (int32_t i = 0; i < keyCount && keys[i].time <= t; ++i) found = i;
  return found;
}

// Shifts keys from index on, then keeps the first at 0 or later and each next at least 50 after
// the one before: times 0, 1000, 2000 shifted by -980 from 1 become 0, 20, 1020, then 0, 50, 1020.
void TABMPLayer10::ShiftKeyTimes(int32_t index, int32_t delta) {
  if (index < 0 || index >= keyCount) return;
  for (int32_t i = index; i < keyCount; ++i) keys[i].time += delta;
  keys[0].time = std::max(keys[0].time, 0);
  for (int32_t i = 1; i < keyCount; ++i) keys[i].time = std::max(keys[i].time, keys[i - 1].time + 50);
}

int32_t TABMPLayer10::LastKeyTime() const { return keyCount > 0 ? keys[keyCount - 1].time : 0; }

TABMPMotion10::TABMPMotion10(TABMPBaseClass* owner, uint8_t keep) : TABMPBaseClass(owner, "Motion", keep) {
  Clear();
}

void TABMPMotion10::Clear() {
  motionName = "NoName";
  layers.clear();
  AddLayer();
  AddLayer();
}

TABMPLayer10& TABMPMotion10::AddLayer() {
  layers.push_back(std::make_unique<TABMPLayer10>(this, Keep()));
  return *layers.back();
}

TABMPData10::TABMPData10(TABMPBaseClass* owner, uint8_t keep) : TABMPBaseClass(owner, "Data", keep) { Clear(); }

void TABMPData10::Clear() {
  dataName = "NoName";
  width = 0;
  height = 0;
  motions.clear();
  AddMotion();
}

TABMPMotion10& TABMPData10::AddMotion() {
  motions.push_back(std::make_unique<TABMPMotion10>(this, Keep()));
  return *motions.back();
}

TABMPImageData10::TABMPImageData10(TABMPBaseClass* owner, std::string name, uint8_t keep)
    : TABMPBaseClass(owner, std::move(name), keep) {}

TABMPImageData10::~TABMPImageData10() = default;

// Clears first, so any failure leaves no image; a size outside the stream's remaining bytes reads
// nothing, while a failed decode has already consumed size bytes.
bool TABMPImageData10::LoadPicture(TStream& stream, int64_t size, int32_t fmt, std::string_view cacheName) {
  Clear();
  format = fmt;
  if (size <= 0 || size > stream.Remaining()) return false;
  auto bytes = std::make_unique<TMemoryStream>();
  bytes->SetSize(size);
  stream.ReadBuffer(bytes->Memory(), static_cast<size_t>(size));
  auto image = std::make_unique<TARGB8888>();
  try {
    if (!image->LoadFromStream(bytes.get(), cacheName) || image->Empty()) return false;
  } catch (const EImageError&) {
    return false;
  }
  source_ = std::move(image);
  // Rewound so whoever reads the kept bytes starts at their beginning.
  if (Keep()) {
    bytes->SetPosition(0);
    raw = std::move(bytes);
  }
  return true;
}

void TABMPImageData10::SetImage(const TARGB8888* image) {
  source_ = std::make_unique<TARGB8888>();
  source_->Assign(image);
}

void TABMPImageData10::SetBitmap(const TPixelStore* bitmap) {
  source_ = std::make_unique<TARGB8888>();
  source_->AssignBitmap(bitmap);
}

void TABMPImageData10::SetEffect(std::string_view text) {
  if (!SJISSameText(text, effect_)) effect_ = std::string(text);
}

// Gives null both when nothing was loaded and when the image is empty.
const TARGB8888* TABMPImageData10::GetImage() const { return source_ && !source_->Empty() ? source_.get() : nullptr; }

void TABMPImageData10::Clear() {
  source_.reset();
  raw.reset();
}

TABMPImageData10& TABMPImage10::Add() {
  // Names items by their position, so the first is "ImgDat0".
  items.push_back(
      std::make_unique<TABMPImageData10>(this, "ImgDat" + std::to_string(items.size()), Keep()));
  return *items.back();
}

TABMPSoundData10& TABMPSound10::Add() {
  items.push_back(
      std::make_unique<TABMPSoundData10>(this, "SndDat" + std::to_string(items.size()), Keep()));
  return *items.back();
}

} // namespace vel
