#pragma once
#include "imaging/animation/abmp_layer_state.h"
#include "imaging/animation/abmp_stacks.h"
#include "imaging/animation/abmp_tree.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vel {

class TARGB8888;
class TARGB8888CellDraw;
class TAnimationSound;
class TStream;

// A key-frame animation: the tree read from a ".b" file (or made from one
// picture) and its playback. Each layer of the current motion has its own
// clock; time passes in slices of at most 50 ms. Main thread only.
class TAnimationBmp : public TABMPBaseClass {
public:
  static constexpr int32_t MaxLayers = 256;

  TAnimationBmp(TAnimationSound* sound, uint8_t keep);
  ~TAnimationBmp() override;

  // Loading (every load clears the animation first).
  bool LoadFromStream(TStream* stream, std::string_view fileName);
  bool LoadABMP11(TStream& stream, std::string_view fileName);
  bool LoadABMP10(TStream& stream, std::string_view fileName);
  bool LoadABMP7(TStream& stream, std::string_view fileName);
  bool LoadSinglePicture(TStream& stream, std::string_view fileName);
  bool LoadImageData(int32_t index, TStream* stream, std::string_view fileName);

  void Clear();
  int32_t Version() const { return version_; }
  TABMPData10& Data() { return data_; }
  const TABMPData10& Data() const { return data_; }
  TABMPImage10& Images() { return image_; }
  TABMPSound10& Sounds() { return sound_; }

  // Playback.
  void Advance(int32_t ms);
  void DrawTo(TARGB8888CellDraw& cellDraw, int32_t x, int32_t y, int32_t priority, int32_t opacity);
  void Draw(TARGB8888CellDraw* cellDraw, int32_t x, int32_t y, int32_t priority, int32_t opacity,
            int32_t layerTime, bool hitMode);
  void SetMotion(int32_t index);
  int32_t GetMotion() const { return motion_; }
  int32_t FindMotion(std::string_view name) const;
  void GetMotionName(int32_t index, std::string& name) const;
  void SetLayerTime(int32_t layer, int32_t ms);
  void SetLayerWait(int32_t layer, int32_t ms);
  int32_t LayerTime(int32_t layer) const { return clocks_ ? clocks_->clock[size_t(layer & 255)] : 0; }
  int32_t LayerWait(int32_t layer) const { return clocks_ ? clocks_->wait[size_t(layer & 255)] : 0; }
  void SyncKeys();
  bool IsFinished() const;
  const THitStack& Hits() const { return hits_; }

  // The state of layer i of the current motion at its clock, through the
  // drawing pass's group stack, moved by the draw offset; all zero when the
  // layer draws nothing.
  ABMPLayerState ComputeLayerState(int32_t i, int32_t x, int32_t y, int32_t priority, int32_t opacity,
                                   bool hitMode);

  // Set by the owner.
  void SetSound(TAnimationSound* sound) { soundOut_ = sound; }
  void SetChannels(int32_t voiceChannel, int32_t effectChannel) {
    voiceChannel_ = voiceChannel;
    effectChannel_ = effectChannel;
  }
  void SetVolumeScale(int32_t volume) { volumeScale_ = volume; }
  void SetMessageSurface(const TARGB8888* surface) { messageSurface_ = surface; }
  void UseMessageSurface(bool use) { useMessageSurface_ = use; }

  bool VoiceLevelAbove(int32_t threshold) const;
  void PlayKeySound(int32_t index, int32_t volume, bool loop);
  void StopKeySound();

private:
  bool LoadTagged(TStream& stream, std::string_view fileName, std::string_view magic, int32_t version);
  bool ReadDataBlock(TStream& stream);
  bool ReadImageBlock(TStream& stream);
  bool ReadSoundBlock(TStream& stream);
  void BeginLoad(std::string_view fileName);
  // The cache name of a picture or sound: its full name with the root's name
  // replaced by the loaded file's path, plus the extension of the data.
  std::string CacheName(const TABMPBaseClass& item, std::string_view ext) const;
  // Runs one slice for every layer; false ends the slice early (motion switch, reset).
  void Tick(int32_t slice);
  // Whether the current motion has a hit-area key (scanned once per motion).
  bool MotionHasHitAreas();
  TABMPMotion10* CurrentMotion();
  const TABMPMotion10* CurrentMotion() const;

  int32_t version_ = 11;
  TABMPData10 data_;
  TABMPImage10 image_;
  TABMPSound10 sound_;
  // Pictures and sounds are cached under the loaded file's path, so two
  // animations of one name in different folders never share them.
  std::string cachePrefix_;

  int32_t motion_ = 0;
  int32_t hitScanMotion_ = -1; // the motion MotionHasHitAreas scanned; -1 after a load or switch
  bool motionHasHits_ = false;
  int32_t previousMotion_ = 0;
  // The clock, wait and last key reached of every layer, made on the first
  // change: until then every clock and wait is 0 and no key was reached, so an
  // animation that never plays (an image object with nothing loaded) holds none.
  struct TLayerClocks {
    TLayerClocks() { lastKey.fill(-1); }
    std::array<int32_t, MaxLayers> clock{};
    std::array<int32_t, MaxLayers> wait{};
    std::array<int32_t, MaxLayers> lastKey;
  };
  TLayerClocks& Clocks();
  // Writes a layer's clock or wait, making the clocks only for a value other than 0.
  void SetClock(size_t layer, int32_t ms);
  void SetWait(size_t layer, int32_t ms);
  std::unique_ptr<TLayerClocks> clocks_;

  TAnimationSound* soundOut_ = nullptr; // borrowed
  int32_t voiceChannel_ = 0;
  int32_t effectChannel_ = 0;
  int32_t volumeScale_ = 255;
  const TARGB8888* messageSurface_ = nullptr; // borrowed
  bool useMessageSurface_ = false;

  TKeyStack keyStack_;
  THitStack hits_;
};

} // namespace vel
