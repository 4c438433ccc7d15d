#pragma once
#include "objects/drawable_objects.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TAnimationBmp;
class TAnimationSound;
class TMemoryStream;
class TMessageVoice;

// Where an image plays its animation's sounds: the sound output and the sizes
// of the voice (stream) and effect channel sets; message windows play their
// voices through `voice`.
struct TImageOwner {
  TAnimationSound* sound = nullptr; // borrowed
  int32_t voiceChannels = 0;
  int32_t effectChannels = 0;
  TMessageVoice* voice = nullptr; // borrowed
};

// Interpolates from `from` to `to` at t (0..1024) by an easing type: 0 jump,
// 1 linear, 2 B-spline, 3 ease-out, 4 ease-in, 5 Hermite, 6 ease-out with a
// fading shake. t below 0 gives from, above 1023 gives to.
int32_t InterpolateEasing(int32_t from, int32_t to, int32_t type, int32_t t);

// The drawing option of the animations on image objects: a configuration
// value the script engine sets for the animation drawer (0 at start).
void SetAnimationDrawOption(int32_t value);
int32_t AnimationDrawOption();

// A drawable picture or animation placed by a script: position, alpha,
// anchors, hit and clip rectangles, timed moves and fades, and motions that
// react to the mouse.
class TImageLib : public TPresentationObject {
public:
  static constexpr int NameCount = 5;
  static constexpr int KeptLayerCount = 8;
  static constexpr int EffectCount = 16;
  static constexpr size_t MaxNameLength = 127;
  static constexpr size_t BlockSize = 4776;
  // The largest kept layer a save record may hold.
  static constexpr int32_t MaxKeptLayerBytes = 64 << 20;

  explicit TImageLib(TImageOwner owner = {});
  ~TImageLib() override;

  void Reset() override;
  void Update(int32_t code, int32_t elapsedMs) override;
  void Draw(TARGB8888CellDraw* target, int32_t pass, int32_t offsetY, int32_t offsetX) override;
  void MouseMove(int32_t code, int32_t x, int32_t y) override;
  bool SaveToStream(TStream& stream) override;
  bool LoadFromStream(TStream& stream) override;
  void RememberState() override;
  void RestoreState() override;

  int32_t X() const override { return x_; }
  int32_t Y() const override { return y_; }
  int32_t Z() const override { return z_; }
  int32_t Alpha() const override { return alpha_; }
  std::string FileName(int index) const override;
  bool Visible() const override { return visible_; }
  int32_t MotionIndex() const override { return GetMotion(); }
  std::string MotionName() const override { return GetMotionName(); }
  int32_t EventMask() const override { return eventMask_; }
  int32_t HotPointX() const override { return hotX_; }
  int32_t HotPointY() const override { return hotY_; }

  bool Active() const { return active_; }
  virtual void Show();
  virtual void Hide();
  virtual void Appear();
  virtual void Disappear();

  // Loads up to five files: main is the animation, second, layer3, layer4 and
  // layer5 go to image data slots 0 to 3. False when a file is missing or does
  // not load.
  bool LoadFile(std::string_view main, std::string_view second = {}, bool keepLayers = false, bool force = false,
                std::string_view layer5 = {}, std::string_view layer4 = {}, std::string_view layer3 = {});
  std::string GetFileSpec() const;
  // The main name is a filled rectangle's spec, not a file.
  bool IsFillRect() const { return isRect_; }

  void MoveTo(int32_t x, int32_t y, int32_t z, int32_t ms);
  void FadeTo(int32_t alpha, int32_t ms);
  void SetMoveType(int32_t easing) { easing_ = uint8_t(easing); }
  int32_t TargetX() const { return toX_; }
  int32_t TargetY() const { return toY_; }
  int32_t TargetZ() const { return toZ_; }
  int32_t TargetAlpha() const { return toAlpha_; }
  bool Moving() const { return moveRemaining_ > 0; }
  bool Fading() const { return fadeRemaining_ > 0; }

  void SetMotion(int32_t index, bool force = false);
  void SetMotionByName(std::string_view name, bool force = false);
  int32_t GetMotion() const;
  std::string GetMotionName() const;
  int32_t IndexOfMotion(std::string_view name) const;

  bool HitTest(int32_t x, int32_t y) const;
  // A point HitTest takes: the centre of the hit rectangle, else of the first
  // hit area the animation collected; false when the image has neither.
  bool HitCentre(int32_t& x, int32_t& y) const;
  int32_t GetAnchoredX(int32_t which) const;
  int32_t GetAnchoredY(int32_t which) const;
  int32_t GetWidth() const;
  int32_t GetHeight() const;

  void SetAnchor(int32_t horizontal, int32_t vertical) {
    anchorX_ = horizontal;
    anchorY_ = vertical;
  }
  void SetHitRect(int32_t x, int32_t y, int32_t w, int32_t h) { hit_ = {x, y, w, h}; }
  void SetHitSize(int32_t w, int32_t h) { hit_ = {0, 0, w, h}; }
  void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) { clip_ = {left, top, right, bottom}; }
  void SetEventMask(int32_t mask) { eventMask_ = mask; }
  void SetTextDrawMask(int32_t mask) { drawMask_ = mask; }
  void SetHitPointOffset(int32_t x, int32_t y) {
    hotX_ = x;
    hotY_ = y;
  }
  void SetSoundChannel(int32_t channel);
  void SetLipSyncChannel(int32_t channel);
  void SetSoundVolume(int32_t volume);
  void SetScriptFlag(uint8_t flag) { scriptFlag_ = flag; }
  void SetPaused(bool paused) { paused_ = paused; }

  int32_t SoundChannel() const { return soundChannel_; }
  int32_t LipSyncChannel() const { return lipSyncChannel_; }
  int32_t SoundVolume() const { return soundVolume_; }
  uint8_t ScriptFlag() const { return scriptFlag_; }
  int32_t AnchorX() const { return anchorX_; }
  int32_t AnchorY() const { return anchorY_; }
  int32_t DrawMask() const { return drawMask_; }
  bool Paused() const { return paused_; }

  // Effect string i (0..15) for image data entry i; ApplyEffects hands them over.
  void SetEffect(int index, std::string_view text);
  const std::string& Effect(int index) const { return effects_[size_t(index & 15)]; }
  void ApplyEffects();

  // Values the script keeps on the image: one byte and lists of user
  // integers and texts (at most MaxUserValues each).
  static constexpr size_t MaxUserValues = 16;
  void SetTempValue(uint8_t value) { temp_ = value; }
  uint8_t TempValue() const { return temp_; }
  void SetUserInts(std::vector<int32_t> values);
  void SetUserTexts(std::vector<std::string> texts);
  const std::vector<int32_t>& UserInts() const { return userInts_; }
  const std::vector<std::string>& UserTexts() const { return userTexts_; }

  TAnimationBmp& Animation() { return *animation_; }

  std::function<void()> OnCellChanged;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;

protected:
  const TImageOwner& Owner() const { return owner_; }

private:
  struct TRect {
    int32_t a = 0, b = 0, c = 0, d = 0;
  };
  struct TKeptLayer {
    std::string name;
    std::vector<uint8_t> bytes;
    // The JPEG form save records hold, made once: a layer that does not
    // change is written with the same bytes at every save.
    std::vector<uint8_t> jpeg;
  };
  struct TFillRect {
    int32_t x = 0, y = 0, w = 800, h = 600;
    uint32_t colour = 0xFFFFFFFF;
  };

  void ClearState();
  // The bytes of a name: a kept layer's copy when allowed, else through data
  // access; a screen capture is kept as a layer under its stored name.
  std::unique_ptr<TMemoryStream> OpenLayer(std::string& name, bool fromKept);
  bool LoadNames(std::array<std::string, NameCount> names, bool keepLayers);
  // Empties the names of pictures the player imported in an earlier run,
  // which this run does not read again.
  static void ForgetImportsOfEarlierRuns(std::array<std::string, NameCount>& names);
  int32_t ShareX(int32_t anchor) const;
  int32_t ShareY(int32_t anchor) const;
  // The fixed-size state block of the save record.
  std::vector<uint8_t> WriteBlock() const;
  // Gives each kept layer its JPEG form; a layer that does not decode gets none.
  void EncodeKeptLayers();
  bool ReadKeptLayer(TStream& stream, TKeptLayer& layer);
  using TLayerTable = std::array<int32_t, 256>;
  bool ReadBlock(TStream& stream, std::array<bool, KeptLayerCount>& present, TLayerTable& clocks,
                 TLayerTable& waits);

  TImageOwner owner_;
  std::unique_ptr<TAnimationBmp> animation_;

  bool active_ = false;
  bool visible_ = false;
  int32_t alpha_ = 255;
  int32_t cell_ = 0;
  int32_t x_ = 0, y_ = 0, z_ = 0;
  int32_t fromX_ = 0, fromY_ = 0, fromZ_ = 0;
  int32_t toX_ = 0, toY_ = 0, toZ_ = 0;
  int32_t moveRemaining_ = 0, moveDuration_ = 0;
  uint8_t easing_ = 0;
  int32_t fromAlpha_ = 255, toAlpha_ = 255;
  int32_t fadeRemaining_ = 0, fadeDuration_ = 0;
  TRect hit_;  // x, y, w, h
  TRect clip_; // left, top, right, bottom
  int32_t mouseX_ = -10000, mouseY_ = -10000;
  int32_t anchorX_ = 0, anchorY_ = 0;
  int32_t eventMask_ = 255;
  int32_t drawMask_ = 255;
  int32_t hotX_ = 0, hotY_ = 0;
  uint8_t scriptFlag_ = 1;
  int32_t soundChannel_ = 0, lipSyncChannel_ = 0;
  int32_t soundVolume_ = 255;
  bool paused_ = false;
  std::array<std::string, NameCount> names_;
  bool isRect_ = false;
  TFillRect rect_;
  std::array<TKeptLayer, KeptLayerCount> kept_;
  std::array<std::string, EffectCount> effects_;
  uint8_t temp_ = 0;
  std::vector<int32_t> userInts_;
  std::vector<std::string> userTexts_;
  std::array<std::string, NameCount> rememberedNames_;
  bool rememberedVisible_ = false;
  std::string rememberedMotion_;
};

} // namespace vel
