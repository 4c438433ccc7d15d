/*
 * Holds motion selection, per-layer clocks and key sounds for a key-frame animation; stepping and
 * drawing are in the playback code. SetMotion picks a motion and seeds each layer's clock from its
 * start key. The clocks are allocated lazily through Clocks, so an animation that never gets a
 * non-zero time holds none. Every sound request goes through the borrowed TAnimationSound and does
 * nothing when none is set. MotionHasHitAreas caches its scan per motion index, and SetMotion
 * invalidates that cache by setting hitScanMotion_ to -1.
 */
#include "imaging/animation/animation_bmp.h"

#include "base/sjis_text.h"
#include "imaging/animation/animation_sound.h"

#include <cmath>

namespace vel {

TAnimationBmp::TAnimationBmp(TAnimationSound* sound, uint8_t keep)
    : TABMPBaseClass(nullptr, "none", keep), data_(this, keep), image_(this, keep), sound_(this, keep),
      soundOut_(sound) {
  // Puts a new object in the same state a later Clear gives it.
  Clear();
}

TAnimationBmp::~TAnimationBmp() = default;

void TAnimationBmp::Clear() {
  version_ = 11;
  SetName("none");
  cachePrefix_ = "none";
  volumeScale_ = 255;
  data_.Clear();
  previousMotion_ = 0;
  // Without clocks every LayerTime and LayerWait reads 0 again, and every lastKey counts as -1
  // once they are rebuilt.
  clocks_.reset();
  // SetMotion ignores an index past the motion list, so if the cleared tree has no motions this
  // leaves motion_ as it was.
  SetMotion(0);
  image_.items.clear();
  sound_.items.clear();
}

TAnimationBmp::TLayerClocks& TAnimationBmp::Clocks() {
  // A new TLayerClocks starts with zero clocks and waits and every lastKey at -1, matching what
  // the accessors report while clocks_ is null.
  if (!clocks_) clocks_ = std::make_unique<TLayerClocks>();
  return *clocks_;
}

void TAnimationBmp::SetClock(size_t layer, int32_t ms) {
  // A zero written to absent clocks is skipped because absent clocks already read as 0.
  if (clocks_ || ms != 0) Clocks().clock[layer] = ms;
}

void TAnimationBmp::SetWait(size_t layer, int32_t ms) {
  if (clocks_ || ms != 0) Clocks().wait[layer] = ms;
}

TABMPMotion10* TAnimationBmp::CurrentMotion() {
  // A motion_ outside the list, as after clearing with no motions, yields null; callers take null
  // as nothing to play.
  return motion_ >= 0 && motion_ < int32_t(data_.motions.size()) ? data_.motions[size_t(motion_)].get() : nullptr;
}

const TABMPMotion10* TAnimationBmp::CurrentMotion() const {
  return motion_ >= 0 && motion_ < int32_t(data_.motions.size()) ? data_.motions[size_t(motion_)].get() : nullptr;
}

bool TAnimationBmp::MotionHasHitAreas() {
  // The scan runs again only when the motion index changed or SetMotion reset hitScanMotion_ to
  // -1, so reselecting the same index after a load rescans.
  if (hitScanMotion_ != motion_) {
    hitScanMotion_ = motion_;
    motionHasHits_ = false;
    // drawType 6 marks a hit-area key; one such key in any layer of the motion is enough.
    if (const TABMPMotion10* motion = CurrentMotion())
      for (const auto& layer : motion->layers)
        for (int32_t k = 0; k < layer->keyCount; ++k) motionHasHits_ |= layer->keys[size_t(k)].drawType == 6;
  }
  return motionHasHits_;
}

void TAnimationBmp::SetMotion(int32_t index) {
  // An out-of-range index is ignored and keeps the current motion and clocks.
  if (index < 0 || index >= int32_t(data_.motions.size())) return;
  motion_ = index;
  // previousMotion_ of -1 differs from every motion index, so the next Tick runs the entry actions
  // of each layer's current key even if its index equals lastKey.
  previousMotion_ = -1;
  hitScanMotion_ = -1;
  const auto& layers = data_.motions[size_t(index)]->layers;
  // Layers past MaxLayers get no clock and are never played.
  for (size_t i = 0; i < layers.size() && i < size_t(MaxLayers); ++i) {
    int32_t start = 0;
    // Action 2 marks a start key; the last one in the layer wins, or the clock starts at 0. Start
    // keys at 500 and 1200 give 1200.
    for (const ABMPKeyRecord& key : layers[i]->keys)
      if (key.action == 2) start = key.time;
    SetClock(i, start);
    SetWait(i, 0);
  }
}

int32_t TAnimationBmp::FindMotion(std::string_view name) const {
  // The first motion whose name matches under SJISSameText wins; -1 when none does.
  for (size_t i = 0; i < data_.motions.size(); ++i)
    if (SJISSameText(data_.motions[i]->motionName, name)) return int32_t(i);
  return -1;
}

void TAnimationBmp::GetMotionName(int32_t index, std::string& name) const {
  // name is left untouched for an out-of-range index.
  if (index >= 0 && index < int32_t(data_.motions.size())) name = data_.motions[size_t(index)]->motionName;
}

void TAnimationBmp::SetLayerTime(int32_t layer, int32_t ms) {
  // A layer outside 0..MaxLayers-1, such as -1, addresses every layer; setting a time also clears
  // that layer's wait.
  for (int32_t i = 0; i < MaxLayers; ++i)
    if (layer == i || layer < 0 || layer >= MaxLayers) {
      SetClock(size_t(i), ms);
      SetWait(size_t(i), 0);
    }
}

void TAnimationBmp::SetLayerWait(int32_t layer, int32_t ms) {
  for (int32_t i = 0; i < MaxLayers; ++i)
    if (layer == i || layer < 0 || layer >= MaxLayers) SetWait(size_t(i), ms);
}

void TAnimationBmp::SyncKeys() {
  // Marks the current motion as seen, so Tick runs entry actions only for keys whose index differs
  // from lastKey.
  previousMotion_ = motion_;
  const TABMPMotion10* motion = CurrentMotion();
  if (!motion) return;
  for (size_t i = 0; i < motion->layers.size() && i < size_t(MaxLayers); ++i) {
    const int32_t k = motion->layers[i]->FindKey(LayerTime(int32_t(i)));
    // Records each layer's key at its current clock as already reached, so its wait or sound is
    // not run again on the next slice.
    if (clocks_ || k != -1) Clocks().lastKey[i] = k;
  }
}

bool TAnimationBmp::IsFinished() const {
  const TABMPMotion10* motion = CurrentMotion();
  if (!motion) return true;
  // Finished means each played layer's clock reached its last key's time; no current motion or no
  // layers counts as finished.
  for (size_t i = 0; i < motion->layers.size() && i < size_t(MaxLayers); ++i)
    if (LayerTime(int32_t(i)) < motion->layers[i]->LastKeyTime()) return false;
  return true;
}

bool TAnimationBmp::VoiceLevelAbove(int32_t threshold) const {
  if (!soundOut_) return false;
  // Scales the 0..1 level to 0..255 and rounds it: a level of 0.2 gives 51.
  const int32_t level = int32_t(std::lround(soundOut_->VoiceLevel(voiceChannel_) * 255.0f));
  // A threshold of 0 means 32, and the level must be strictly greater.
  return (threshold == 0 ? 32 : threshold) < level;
}

void TAnimationBmp::PlayKeySound(int32_t index, int32_t volume, bool loop) {
  if (!soundOut_ || index < 0 || index >= int32_t(sound_.items.size())) return;
  const TABMPSoundData10& item = *sound_.items[size_t(index)];
  if (!item.Pcm()) return;
  // Prefixing the animation's name keeps the same label in two animations from naming one effect;
  // LoadEffect skips a name already loaded.
  soundOut_->LoadEffect(effectChannel_, Name() + item.label, *item.Pcm());
  // volume is scaled by volumeScale_: 128 * 255 / 255 and 255 * 128 / 255 both give 128.
  soundOut_->SetEffectVolume(effectChannel_, volumeScale_ * volume / 255);
  soundOut_->PlayEffect(effectChannel_, loop);
}

void TAnimationBmp::StopKeySound() {
  if (soundOut_) soundOut_->StopEffect(effectChannel_);
}

} // namespace vel
