#pragma once
#include "imaging/draw/draw_list.h"
#include "imaging/image/argb_image.h"
#include "objects/image_lib.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

class TPresentTarget;
class TStream;

// Transition types of the screen.
enum class TransitionType : uint8_t {
  None = 0,
  Freeze = 1,
  FadeIn = 2,
  FadeOut = 3,
  RuleIn = 4,
  RuleOut = 5,
  ColorFade = 8,
  Effect = 9,
};

// The screen of one script context: its draw list and three screen buffers.
// The draw list renders into the current screen; a transition mixes the
// captured screen (the old picture; for rule wipes its alpha holds the rule)
// with it, either through the draw list at the transition's priority or, at
// priority 65535, after rendering into the spare buffer, which is then the
// picture the player sees (GetDisplayBuffer).
class TVelGraphic {
public:
  static constexpr int32_t kDefaultWidth = 800;
  static constexpr int32_t kDefaultHeight = 600;
  static constexpr uint32_t kOpaqueBlack = 0xFF000000;
  static constexpr int32_t kNoPriority = 65535;
  // Freezes and effects draw at most here, below the screens over the scene.
  static constexpr int32_t kTopTransitionPriority = 60000;
  static constexpr int32_t kEffectZ = 65500;
  static constexpr int32_t kMaxSubMode = 6;
  // The size of the saved state block.
  static constexpr size_t kStateSize = 2209;
  static constexpr size_t kMaxFileName = 127;
  static constexpr int32_t kJpegQuality = 90;

  explicit TVelGraphic(TImageOwner owner = {});
  TVelGraphic(const TVelGraphic&) = delete;
  TVelGraphic& operator=(const TVelGraphic&) = delete;

  // Makes the buffers anew at that size when it differs.
  void SetScreenSize(int32_t width, int32_t height);
  // Ends any transition, forgets the queued drawing and the last frame; the
  // background becomes opaque black.
  void Reset();

  // The colour behind everything; its alpha is always 255.
  void SetBackColor(uint32_t colour) { state_.backColour = colour | kOpaqueBlack; }
  uint32_t BackColor() const { return state_.backColour; }
  // While set, every frame leaves a fading trail of what moves.
  void SetAfterImage(bool on) { state_.afterImage = on; }
  bool AfterImage() const { return state_.afterImage; }

  // Transitions. A duration below 0 counts as 0. In: no file cross-fades,
  // a ".b" file plays that animation over the old picture, any other file
  // wipes along that rule picture. Out: the same towards the captured
  // picture, which then stays frozen; a ".b" file starts nothing.
  void StartTransitionIn(int32_t duration, int32_t priority, std::string_view file);
  void StartTransitionOut(int32_t duration, int32_t priority, std::string_view file);
  // Fades from the last target colour to this one, blended by sub-mode
  // (0..6: blend modes normal .. add). A colour of alpha 0 ends the fade at
  // its duration; any other holds it.
  void StartColorFade(int32_t duration, int32_t priority, int32_t subMode, uint32_t colour);
  // Holds the picture the player sees. With a priority other than 65535 the
  // capture handler first renders the scene below that priority.
  void Freeze(int32_t priority);
  void EndTransition();
  void FinishTransition() { EndTransition(); }
  std::function<void(int32_t priority)> OnCapture;

  TransitionType Type() const { return TransitionType(state_.type); }
  int32_t Elapsed() const { return state_.elapsed; }
  int32_t Duration() const { return state_.duration; }
  int32_t Priority() const { return state_.priority; }
  int32_t SubMode() const { return state_.subMode; }
  uint32_t TargetColor() const { return state_.targetColour; }
  bool Frozen() const { return Type() == TransitionType::Freeze; }
  // Channels the effect animation plays its sounds and lip-sync on.
  void SetLipSyncChannel(int32_t channel);
  void SetSoundChannel(int32_t channel);
  int32_t LipSyncChannel() const { return state_.lipSyncChannel; }
  int32_t SoundChannel() const { return state_.soundChannel; }

  void Update(int32_t elapsedMs);
  // Composes the drawing queued below the priority limit and the transition.
  void DrawFrame(bool interlace, int32_t priorityLimit);
  // The picture the player sees: the spare buffer while a transition at
  // priority 65535 mixes into it, else the current screen.
  const TARGB8888& GetDisplayBuffer() const;
  // The same, for drawing straight onto what is shown (the engine's overlays).
  TARGB8888& GetDisplayBuffer() { return const_cast<TARGB8888&>(std::as_const(*this).GetDisplayBuffer()); }
  // Hands the picture to the display: the changed bands of the current
  // screen (every band when forced or after an invalidation), or the whole
  // spare buffer.
  void Present(TPresentTarget* display, bool force, bool interlace);
  // Redraws and presents the whole screen at the next frame.
  void InvalidateAll();
  // Redraws the rectangle (left, top, right, bottom) at the next frame.
  void InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

  TARGB8888CellDraw& DrawList() { return drawList_; }
  TARGB8888& CurrentScreen() { return screen_; }
  const TARGB8888& CurrentScreen() const { return screen_; }
  const TARGB8888& CapturedScreen() const { return captured_; }
  const TARGB8888& SpareBuffer() const { return spare_; }

  // The display buffer scaled into a new picture of that size; empty for a
  // size below 1 or above the picture limits.
  TPixelStore MakeThumbnail(int32_t width, int32_t height) const;

  // The state block, the effect image's record and the pictures a running
  // transition needs. False, with nothing written past what failed, when a
  // picture does not encode. A load that fails changes nothing.
  bool SaveToStream(TStream& stream);
  bool LoadFromStream(TStream& stream);
  // While a transition keeps the old picture, gives it the pixels its save
  // entry decodes to, so that from now on the running game shows what a load
  // of its save shows. Answers what puts the picture and its entry back as
  // they were (for a save that is then refused), or nothing when nothing
  // changed (the picture does not encode). Throws EImageError, changing
  // nothing, when the budget cannot hold the copy kept for that.
  std::function<void()> SettleCapture();
  // Copies of the three pictures, and what puts them back exactly: reading
  // the state back through its JPEG entries would lose detail.
  std::function<void()> KeepPictures();

private:
  struct TState {
    uint32_t backColour = kOpaqueBlack;
    bool afterImage = false;
    bool redraw = false;
    std::string fileName;
    uint8_t type = 0;
    int32_t elapsed = 0;
    int32_t duration = 0;
    uint32_t targetColour = 0;
    uint32_t previousColour = 0;
    uint8_t subMode = 0;
    int32_t priority = kNoPriority;
    uint8_t lipSyncChannel = 0;
    uint8_t soundChannel = 0;
    bool capturePresent = false;
    bool bufferPresent = false;
  };
  // A picture as a save holds it: its JPEG bytes and the pixels they decode
  // to, so an unchanged picture is saved again with the same bytes.
  struct TSavedPicture {
    std::vector<uint8_t> jpeg;
    std::vector<uint32_t> pixels;
    TPixelTicket ticket; // the pixels' bytes, held against the pixel budget
  };

  void MakeBuffers(int32_t width, int32_t height);
  bool SpareIsDisplayed() const;
  void BeginTransition(int32_t duration, int32_t priority, std::string_view file);
  // A transition that ends by itself: nothing more draws it, and every band
  // of the screen is drawn and presented anew.
  void EndRun();
  void LoadRule();
  void StartEffect();
  void GiveEffectTheCapture();
  void ComposeSpare(int32_t progress);
  int32_t Progress() const;

  // Copies the part of `from` that `to` holds, from the top left.
  static void CopyPixels(const TPixelStore& from, TARGB8888& to);
  static void CopyPixels(const TARGB8888& from, TARGB8888& to);
  std::vector<uint8_t> WriteState() const;
  static bool ReadState(const uint8_t* bytes, TState& state);
  bool PicturesSaved() const;
  // Brings `saved` up to the picture: new JPEG bytes unless the picture still
  // shows what the bytes it has decode to. False when it does not encode.
  static bool EncodePicture(const TARGB8888& picture, TSavedPicture& saved);
  bool WritePicture(TStream& stream, std::string_view name, const TARGB8888& picture, TSavedPicture& saved);

  TImageOwner owner_;
  TARGB8888CellDraw drawList_;
  TARGB8888 screen_;
  TARGB8888 captured_;
  TARGB8888 spare_;
  std::unique_ptr<TImageLib> effect_;
  int32_t width_ = kDefaultWidth;
  int32_t height_ = kDefaultHeight;
  TState state_;
  TSavedPicture savedCapture_;
  TSavedPicture savedBuffer_;
};

} // namespace vel
