/*
 * Implements the object tree of an animation: data, motions, layers and the picture and sound
 * lists, each object pointing to its owner. FullName walks those owners to build an
 * underscore-joined path. Layers hold 32 fixed key slots searched and shifted by time. Picture
 * items hold a cached picture, a private copy or a movie, plus an optional effect copy, and Clear
 * gives each back its own way. Sound items borrow PCM from the sound-data cache and return it on
 * reload or destruction.
 */
#include "imaging/animation/abmp_tree.h"

#include "base/saturate.h"
#include "base/sjis_text.h"
#include "base/stream.h"
#include "imaging/animation/abmp_effects.h"
#include "imaging/image/argb_image.h"
#include "imaging/animation/argb_movie.h"
#include "imaging/image/caches.h"

#include <algorithm>
#include <cstdint>

namespace vel {

std::string TABMPBaseClass::FullName() const {
  // With an owner chain "anim", "Image", "ImgDat0" the result is "anim_Image_ImgDat0".
  return owner_ ? owner_->FullName() + "_" + name_ : name_;
}

TABMPLayer10::TABMPLayer10(TABMPBaseClass* owner, uint8_t keep) : TABMPBaseClass(owner, "Layer", keep) { Clear(); }

void TABMPLayer10::Clear() {
  layerName = "NoName";
  keyCount = 0;
  mode = 0;
  for (int32_t i = 0; i < MaxKeys; ++i) {
    keys[i] = ABMPKeyRecord{};
    keys[i].time = i * 1000;
  }
}

int32_t TABMPLayer10::FindKey(int32_t t) const {
  int32_t found = -1;
  // The scan stops at the first key after t, so it relies on ascending times. With keys at 0, 500
  // and 1200, t = 700 gives 1.
  for (int32_t i = 0; i < keyCount && keys[i].time <= t; ++i) found = i;
  return found;
}

void TABMPLayer10::ShiftKeyTimes(int32_t index, int32_t delta) {
  if (index < 0 || index >= keyCount) return;
  // Times saturate at the int32 range rather than wrap.
  for (int32_t i = index; i < keyCount; ++i) keys[i].time = SaturateToInt32(int64_t(keys[i].time) + delta);
  keys[0].time = std::max(keys[0].time, 0);
  // A shift can also push keys past the first one to keep the 50 ms gaps. Keys at 0, 1000 and 2000
  // shifted from 1 by -990 give 0, 10, 1010, and the floor then makes them 0, 50, 1010.
  for (int32_t i = 1; i < keyCount; ++i)
    keys[i].time = std::max(keys[i].time, SaturateToInt32(int64_t(keys[i - 1].time) + 50));
}

int32_t TABMPLayer10::LastKeyTime() const { return keyCount > 0 ? keys[keyCount - 1].time : 0; }

TABMPMotion10::TABMPMotion10(TABMPBaseClass* owner, uint8_t keep) : TABMPBaseClass(owner, "Motion", keep) {
  Clear();
}

void TABMPMotion10::Clear() {
  motionName = "NoName";
  layers.clear();
  // A new motion holds two layers.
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
  // New data holds one motion.
  AddMotion();
}

TABMPMotion10& TABMPData10::AddMotion() {
  motions.push_back(std::make_unique<TABMPMotion10>(this, Keep()));
  return *motions.back();
}

TABMPImageData10::TABMPImageData10(TABMPBaseClass* owner, std::string name, uint8_t keep)
    : TABMPBaseClass(owner, std::move(name), keep) {}

TABMPImageData10::~TABMPImageData10() { Clear(); }

bool TABMPImageData10::LoadPicture(TStream& stream, int64_t size, std::string_view cacheName) {
  Clear();
  const int64_t start = stream.Position();
  // The size is clamped to the bytes left; kept raw bytes are copied and the stream is rewound so
  // the decoder reads the same bytes.
  const int64_t end = start + std::clamp<int64_t>(size, 0, stream.Remaining());
  if (Keep()) {
    raw = std::make_unique<TMemoryStream>();
    raw->CopyFrom(stream, end - start);
    raw->SetPosition(0);
    stream.SetPosition(start);
  }
  const bool isMovie = cacheName.size() >= 2 && SJISLowerCase(cacheName.substr(cacheName.size() - 2)) == ".m";
  // An empty range returns before touching the stream further.
  if (end == start) {
    return false;
  } else if (isMovie) {
    auto movie = std::make_unique<TARGB8888Movie>();
    if (movie->LoadFromStream(&stream, end - start)) movie_ = std::move(movie);
  } else if (TARGB8888Manager* cache = ARGB8888Cache()) {
    source_ = cache->Acquire(stream, end - start, cacheName);
    cached_ = source_ != nullptr;
  } else {
    TMemoryStream bytes;
    bytes.CopyFrom(stream, end - start);
    bytes.SetPosition(0);
    auto image = std::make_unique<TARGB8888>();
    try {
      // A decode error is swallowed and leaves no picture, so the result is false.
      if (image->LoadFromStream(&bytes, cacheName) && !image->Empty()) owned_ = std::move(image);
    } catch (const EImageError&) {
    }
    source_ = owned_.get();
  }
  // Placing the stream at end lets the next item read from the right place whatever the decoder
  // consumed.
  stream.SetPosition(end);
  ApplyEffect();
  return source_ != nullptr || movie_ != nullptr;
}

void TABMPImageData10::SetImage(const TARGB8888* image) {
  Clear();
  owned_ = std::make_unique<TARGB8888>();
  owned_->Assign(image);
  source_ = owned_.get();
  ApplyEffect();
}

void TABMPImageData10::SetBitmap(const TPixelStore* bitmap) {
  Clear();
  owned_ = std::make_unique<TARGB8888>();
  owned_->AssignBitmap(bitmap);
  source_ = owned_.get();
  ApplyEffect();
}

void TABMPImageData10::SetEffect(std::string_view text) {
  if (SJISSameText(text, effect_)) return;
  effect_ = std::string(text);
  ApplyEffect();
}

const TARGB8888* TABMPImageData10::GetImage() const {
  const TARGB8888* image = movie_ ? movie_->Image() : effectImage_ ? effectImage_.get() : source_;
  return image && !image->Empty() ? image : nullptr;
}

int32_t TABMPImageData10::GetDuration() const { return movie_ ? movie_->GetDuration() : 0; }

void TABMPImageData10::ApplyEffect() {
  effectImage_.reset();
  // A movie leaves source_ null, so movies never get an effect copy; the copy is rebuilt from
  // source_ on each call.
  if (effect_.empty() || !source_) return;
  effectImage_ = std::make_unique<TARGB8888>();
  effectImage_->Assign(source_);
  ApplyEffectString(*effectImage_, effect_);
}

void TABMPImageData10::Clear() {
  // Only cache pictures go back to the cache; owned copies are freed by the resets.
  if (cached_ && ARGB8888Cache()) ARGB8888Cache()->Release(source_);
  source_ = nullptr;
  cached_ = false;
  owned_.reset();
  effectImage_.reset();
  movie_.reset();
  raw.reset();
}

TABMPImageData10& TABMPImage10::Add() {
  items.push_back(
      std::make_unique<TABMPImageData10>(this, "ImgDat" + std::to_string(items.size()), Keep()));
  return *items.back();
}

TABMPSoundData10& TABMPSound10::Add() {
  items.push_back(
      std::make_unique<TABMPSoundData10>(this, "SndDat" + std::to_string(items.size()), Keep()));
  return *items.back();
}

TABMPSoundData10::~TABMPSoundData10() {
  if (pcm_ && WaveDataCache()) WaveDataCache()->Release(pcm_);
}

void TABMPSoundData10::LoadSound(TStream& stream, int64_t size, std::string_view cacheName) {
  // end is taken before the cache reads, so the stream always leaves past the sound's bytes.
  const int64_t end = stream.Position() + std::clamp<int64_t>(size, 0, stream.Remaining());
  if (pcm_ && WaveDataCache()) WaveDataCache()->Release(pcm_);
  pcm_ = nullptr;
  // A zero size or a missing cache leaves no PCM.
  if (TWaveDataManager* cache = WaveDataCache(); cache && size > 0) pcm_ = cache->Acquire(stream, size, cacheName);
  stream.SetPosition(end);
}

} // namespace vel
