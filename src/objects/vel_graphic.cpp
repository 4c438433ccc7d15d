/*
 * Runs the screen of one script context: three same-sized buffers, the draw list that renders into
 * the current screen, and the transition state deciding how the captured and current screens mix.
 * Every transition starts through BeginTransition, which resets the effect animation and copies
 * the screen into the spare buffer. Update advances the elapsed time and ends the transition or
 * turns it into a freeze. DrawFrame queues the mixing into the draw list or, at priority 65535,
 * composes it into the spare buffer after rendering, and Present sends either the draw list's
 * changed bands or the whole spare buffer. EndTransition bakes a frozen or spare picture into the
 * current screen and blackens the other two buffers.
 */
#include "objects/vel_graphic.h"

#include "base/data_access.h"
#include "base/error_log.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "imaging/draw/blend_kernels.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/draw/interlace.h"
#include "imaging/draw/worker_pool.h"
#include "imaging/image/image_codecs.h"
#include "platform/sjis.h"
#include "platform/surface.h"

#include <algorithm>
#include <exception>

namespace vel {

namespace {

// Rows the workers mix at a time: small enough to share a screen evenly.
constexpr int32_t kStripRows = 16;

// True only for names ending in ".b" or ".B"; a name shorter than two characters is never an
// effect file.
bool IsEffectFile(std::string_view file) {
  if (file.size() < 2) return false;
  const std::string_view ext = file.substr(file.size() - 2);
  return ext[0] == '.' && (ext[1] == 'b' || ext[1] == 'B');
}

void FillOpaqueBlack(TARGB8888& picture) {
  TPixelStore* store = picture.Store();
  if (store) std::fill(store->pixels.begin(), store->pixels.end(), TVelGraphic::kOpaqueBlack);
  picture.TouchId();
}

// While fast-forward is on, no transition is composed into or shown from the spare buffer, and
// Freeze does nothing.
bool QuickDraw() { return SystemConfig.FastForward != 0; }

} // namespace

// Copies only the overlapping top-left area: 1024x768 into 800x600 copies 800x600, while 640x480
// into 800x600 leaves the rest of the target as it was.
void TVelGraphic::CopyPixels(const TPixelStore& from, TARGB8888& to) {
  TPixelStore* target = to.Store();
  if (!target) return;
  const int32_t width = std::min(from.width, target->width);
  const int32_t height = std::min(from.height, target->height);
  for (int32_t y = 0; y < height; ++y) std::copy_n(from.Row(y), width, target->Row(y));
  to.TouchId();
}

void TVelGraphic::CopyPixels(const TARGB8888& from, TARGB8888& to) {
  // A source without a store copies nothing.
  if (from.Store()) CopyPixels(*from.Store(), to);
}

TVelGraphic::TVelGraphic(TImageOwner owner) : owner_(owner), effect_(std::make_unique<TImageLib>(owner)) {
  effect_->Reset();
  state_.lipSyncChannel = uint8_t(effect_->LipSyncChannel());
  state_.soundChannel = uint8_t(effect_->SoundChannel());
  state_.redraw = true;
  // The stores do not exist yet, so this takes the allocating path even though the size equals the
  // defaults.
  MakeBuffers(width_, height_);
}

void TVelGraphic::MakeBuffers(int32_t width, int32_t height) {
  if (width == width_ && height == height_ && screen_.Store() && captured_.Store() && spare_.Store()) {
    // The same size: the screens turn black in place, with nothing to reserve.
    for (TARGB8888* buffer : {&screen_, &captured_, &spare_}) {
      FillOpaqueBlack(*buffer);
      buffer->UpdateHasAlpha();
    }
    drawList_.ResizeToImage(&screen_);
    state_.redraw = true;
    return;
  }
  // The three screens and the draw list's bands are all made before any is
  // replaced: a refusal (EImageError) keeps the old ones and their size.
  std::unique_ptr<TPixelStore> stores[3];
  for (auto& store : stores) {
    store = std::make_unique<TPixelStore>(width, height);
    std::fill(store->pixels.begin(), store->pixels.end(), kOpaqueBlack);
  }
  drawList_.SetScreenSize(width, height);
  width_ = width;
  height_ = height;
  screen_.SetStore(std::move(stores[0]));
  captured_.SetStore(std::move(stores[1]));
  spare_.SetStore(std::move(stores[2]));
  drawList_.ResizeToImage(&screen_);
  state_.redraw = true;
}

void TVelGraphic::SetScreenSize(int32_t width, int32_t height) {
  if (width == width_ && height == height_) return;
  // A size from a broken settings file keeps the screen as it is.
  if (width < 1 || height < 1 || !ImageSizeAllowed(width, height)) return;
  MakeBuffers(width, height);
}

void TVelGraphic::Reset() {
  // The state is cleared first, so EndTransition below finds no transition and copies nothing into
  // the screen; MakeBuffers then blackens all three buffers.
  state_ = TState{};
  EndTransition();
  drawList_.Reset();
  effect_->Reset();
  state_.lipSyncChannel = uint8_t(effect_->LipSyncChannel());
  state_.soundChannel = uint8_t(effect_->SoundChannel());
  MakeBuffers(width_, height_);
  state_.backColour = kOpaqueBlack;
  // Dropping the saved pictures, with their pixel tickets, means the next save has no earlier JPEG
  // bytes to reuse.
  savedCapture_ = {};
  savedBuffer_ = {};
}

void TVelGraphic::SetLipSyncChannel(int32_t channel) {
  // The state keeps the channel cut to 8 bits (300 becomes 44) while the effect is given the full
  // value.
  state_.lipSyncChannel = uint8_t(channel);
  effect_->SetLipSyncChannel(channel);
}

void TVelGraphic::SetSoundChannel(int32_t channel) {
  state_.soundChannel = uint8_t(channel);
  effect_->SetSoundChannel(channel);
}

bool TVelGraphic::SpareIsDisplayed() const {
  // A transition at any priority but 65535 mixes through the draw list instead; only fades, rule
  // wipes and colour fades use the spare buffer, never a freeze or an effect.
  if (QuickDraw() || state_.priority != kNoPriority) return false;
  switch (Type()) {
  case TransitionType::FadeIn:
  case TransitionType::FadeOut:
  case TransitionType::RuleIn:
  case TransitionType::RuleOut:
  case TransitionType::ColorFade:
    return true;
  default:
    return false;
  }
}

const TARGB8888& TVelGraphic::GetDisplayBuffer() const { return SpareIsDisplayed() ? spare_ : screen_; }

// The common start of every transition: elapsed time restarts, the file name is cut to 127
// characters, and the type is left for the caller to set.
void TVelGraphic::BeginTransition(int32_t duration, int32_t priority, std::string_view file) {
  effect_->Reset();
  state_.elapsed = 0;
  state_.duration = std::max(duration, 0);
  state_.priority = priority;
  state_.redraw = true;
  state_.fileName = std::string(file.substr(0, kMaxFileName));
  // An interlaced frame writes only every other row of the spare buffer: the
  // rows it leaves show the screen as it was, not black.
  CopyPixels(screen_, spare_);
}

void TVelGraphic::StartTransitionIn(int32_t duration, int32_t priority, std::string_view file) {
  BeginTransition(duration, priority, file);
  // The type is set before StartEffect or LoadRule run, since the failure path of StartEffect
  // relies on the type already being Effect.
  if (file.empty()) {
    state_.type = uint8_t(TransitionType::FadeIn);
  } else if (IsEffectFile(file)) {
    state_.type = uint8_t(TransitionType::Effect);
    StartEffect();
  } else {
    state_.type = uint8_t(TransitionType::RuleIn);
    LoadRule();
  }
}

void TVelGraphic::StartTransitionOut(int32_t duration, int32_t priority, std::string_view file) {
  // Returns before BeginTransition, so an out-transition naming a ".b" file leaves any running
  // transition and the buffers untouched.
  if (IsEffectFile(file)) return;
  BeginTransition(duration, priority, file);
  if (file.empty()) {
    state_.type = uint8_t(TransitionType::FadeOut);
  } else {
    state_.type = uint8_t(TransitionType::RuleOut);
    LoadRule();
  }
}

void TVelGraphic::StartColorFade(int32_t duration, int32_t priority, int32_t subMode, uint32_t colour) {
  BeginTransition(duration, priority, {});
  state_.type = uint8_t(TransitionType::ColorFade);
  // The last target becomes the start colour, so fades chain: red then blue fades from red to
  // blue, while after EndTransition or Reset the start is 0.
  state_.previousColour = state_.targetColour;
  state_.targetColour = colour;
  // Sub-modes outside 0..6 are clamped: 9 becomes 6 and -1 becomes 0.
  state_.subMode = uint8_t(std::clamp(subMode, 0, kMaxSubMode));
}

void TVelGraphic::LoadRule() {
  std::unique_ptr<TPixelStore> rule;
  // A missing file and a decoder exception both leave the rule null; this is logged and every
  // pixel's alpha stays 0.
  if (auto stream = OpenDataStreamLogged(state_.fileName)) {
    try {
      rule = DecodeImageStream(*stream, state_.fileName);
    } catch (const std::exception&) {
      rule.reset();
    }
  }
  if (!rule) LogError(Sjis("ルール画像のロードに失敗：") + state_.fileName);
  // The grey level becomes the order in which pixels change; outside the
  // rule picture they change last.
  captured_.SetAlphaRect(0, 0, width_, height_, 0);
  if (rule) {
    TPixelStore& target = *captured_.Store();
    const int32_t width = std::min(rule->width, target.width);
    const int32_t height = std::min(rule->height, target.height);
    for (int32_t y = 0; y < height; ++y) {
      const uint32_t* from = rule->Row(y);
      uint32_t* to = target.Row(y);
      // The captured colour is kept and the rule's low byte (the blue channel of an ARGB pixel)
      // becomes alpha: a rule pixel 0xFF2040C0 gives alpha 0xC0.
      for (int32_t x = 0; x < width; ++x) to[x] = (to[x] & 0x00FFFFFF) | ((from[x] & 0xFF) << 24);
    }
  }
  captured_.UpdateHasAlpha();
  captured_.TouchId();
}

void TVelGraphic::GiveEffectTheCapture() {
  auto& items = effect_->Animation().Images().items;
  // The animation's first image, when there is one, is pointed at the captured buffer, so it shows
  // the old picture.
  if (!items.empty() && items[0]) items[0]->SetImage(&captured_);
}

void TVelGraphic::StartEffect() {
  // A load failure ends the run at once; EndRun resets the effect because the type is already
  // Effect.
  if (!effect_->LoadFile(state_.fileName)) {
    LogError(Sjis("エフェクトファイルのロードに失敗：") + state_.fileName);
    EndRun();
    return;
  }
  // The effect draws at the transition's priority but never above 60000.
  effect_->MoveTo(0, 0, std::min(state_.priority, kTopTransitionPriority), 0);
  GiveEffectTheCapture();
  effect_->SetMotion(0, true);
  effect_->SetLipSyncChannel(state_.lipSyncChannel);
  effect_->SetSoundChannel(state_.soundChannel);
  effect_->Show();
}

void TVelGraphic::Freeze(int32_t priority) {
  // A freeze already in place is kept: a second call neither recaptures nor changes the priority.
  if (QuickDraw() || Frozen()) return;
  // The handler runs before the copy, so what it renders below the priority is part of the
  // capture.
  if (priority != kNoPriority && OnCapture) OnCapture(priority);
  // What the player sees, so a held colour or a running fade is what stays.
  CopyPixels(GetDisplayBuffer(), captured_);
  captured_.UpdateHasAlpha();
  state_.type = uint8_t(TransitionType::Freeze);
  state_.priority = priority;
  state_.redraw = true;
}

void TVelGraphic::EndTransition() {
  // A frozen picture becomes the current screen, and an out-fade or colour fade shown in the spare
  // buffer leaves its last mixed frame there; in-transitions copy nothing because they end on the
  // current screen.
  if (Frozen()) {
    CopyPixels(captured_, screen_);
  } else if (SpareIsDisplayed() && Type() != TransitionType::FadeIn && Type() != TransitionType::RuleIn) {
    CopyPixels(spare_, screen_);
  }
  drawList_.InvalidateAll();
  effect_->Reset();
  state_.type = 0;
  state_.elapsed = 0;
  state_.duration = 0;
  state_.priority = kNoPriority;
  state_.targetColour = 0;
  state_.previousColour = 0;
  state_.subMode = 0;
  state_.afterImage = false;
  state_.redraw = true;
  FillOpaqueBlack(captured_);
  FillOpaqueBlack(spare_);
}

void TVelGraphic::EndRun() {
  // Unlike EndTransition, this keeps the buffers, elapsed time and colours, so a finished colour
  // fade's target still starts the next one.
  if (Type() == TransitionType::Effect) effect_->Reset();
  state_.type = 0;
  drawList_.InvalidateAll();
  state_.redraw = true;
}

void TVelGraphic::Update(int32_t elapsedMs) {
  if (state_.elapsed < state_.duration) {
    // Elapsed stops at the duration and a negative step counts as 0; the 64-bit sum avoids
    // wrapping: elapsed 900, step 500, duration 1000 gives 1000.
    state_.elapsed = int32_t(std::min<int64_t>(int64_t(state_.elapsed) + std::max(elapsedMs, 0), state_.duration));
  }
  // With a duration of 0 this holds at the first update, so a 0 ms in-transition ends at once.
  const bool done = state_.elapsed >= state_.duration;
  switch (Type()) {
  case TransitionType::FadeIn:
  case TransitionType::RuleIn:
    if (done) EndRun();
    break;
  case TransitionType::FadeOut:
  case TransitionType::RuleOut:
    // An out-transition does not end: it becomes a freeze of the captured picture at the same
    // priority.
    if (done) state_.type = uint8_t(TransitionType::Freeze);
    break;
  case TransitionType::ColorFade:
    // Only a target with alpha 0 ends; any other target stays on screen until EndTransition or
    // another transition.
    if (done && (state_.targetColour >> 24) == 0) EndRun();
    break;
  case TransitionType::Effect:
    // The effect gets the raw step, and with duration 0 only the animation's own end stops it.
    effect_->Update(0, elapsedMs);
    // A looping motion ends at the duration at the latest.
    if (effect_->Animation().IsFinished() || (state_.duration > 0 && done)) EndRun();
    break;
  default:
    break;
  }
}

int32_t TVelGraphic::Progress() const {
  // A transition without duration is over at once: a colour fade of 0 ms
  // holds its colour rather than the one it started from.
  if (state_.duration <= 0) return 255;
  // Scales elapsed to 0..255: 250 of 1000 ms gives 63.
  return int32_t(std::clamp<int64_t>(int64_t(state_.elapsed) * 255 / state_.duration, 0, 255));
}

void TVelGraphic::DrawFrame(bool interlace, int32_t priorityLimit) {
  if (QuickDraw()) {
    // Fast-forward renders the queued drawing with no transition layer, after-image or spare
    // composition.
    drawList_.Render(state_.backColour, interlace, priorityLimit);
    return;
  }
  const int32_t p = Progress();
  if (state_.afterImage) drawList_.AddAfterImage();
  const TransitionType type = Type();
  // Freezes and effects always go through the draw list, even at priority 65535, capped at 60000.
  const bool onTop = type == TransitionType::Freeze || type == TransitionType::Effect;
  if (state_.priority != kNoPriority || onTop) {
    const int32_t priority = onTop ? std::min(state_.priority, kTopTransitionPriority) : state_.priority;
    switch (type) {
    case TransitionType::Freeze:
      drawList_.AddDraw(0, 0, 0, 0, width_, height_, priority, 0, &captured_, 0, 255, 0, 0xFFFFFF, bmCopy);
      break;
    case TransitionType::FadeIn:
    case TransitionType::FadeOut: {
      // An in-fade draws the old picture fading away over the new one (opacity 255 down to 0); an
      // out-fade draws it growing in.
      const int32_t opacity = type == TransitionType::FadeIn ? 255 - p : p;
      drawList_.AddDraw(0, 0, 0, 0, width_, height_, priority, 0, &captured_, 0, opacity, 0, 0xFFFFFF, bmNormal);
      break;
    }
    case TransitionType::RuleIn:
    case TransitionType::RuleOut: {
      const int32_t opacity = type == TransitionType::RuleIn ? 255 - p : p;
      drawList_.AddMasked(0, 0, 0, 0, width_, height_, priority, 0, &captured_, opacity, 0, 0xFFFFFF, bmNormal);
      break;
    }
    case TransitionType::ColorFade:
      drawList_.AddFill(0, 0, width_, height_, priority, 0, BlendARGB(state_.previousColour, state_.targetColour, p),
                        bmNormal + state_.subMode);
      break;
    case TransitionType::Effect:
      effect_->Draw(&drawList_, -1, 0, 0);
      break;
    default:
      break;
    }
  }
  drawList_.Render(state_.backColour, interlace, priorityLimit);
  // At priority 65535 the rendered screen is then mixed into the spare buffer with the frame's
  // interlace setting in effect.
  if (SpareIsDisplayed()) {
    TInterlaceScope interlaceScope(interlace);
    ComposeSpare(p);
  }
}

void TVelGraphic::ComposeSpare(int32_t p) {
  const TransitionType type = Type();
  // The colour is blended once here and shared by every strip.
  const uint32_t colour = BlendARGB(state_.previousColour, state_.targetColour, p);
  // The old picture's weight falls from 255 to 0 for in-transitions and rises for out-transitions.
  const int32_t level = type == TransitionType::FadeIn || type == TransitionType::RuleIn ? 255 - p : p;
  // Every pixel mixes on its own, so strips of rows compose in parallel with
  // the same result as one pass.
  const int32_t strips = (height_ + kStripRows - 1) / kStripRows;
  TWorkerPool::Shared().Run(strips, [&](int32_t, int32_t strip) {
    // Each strip writes only its own rows of the spare buffer, so workers never touch the same
    // pixels.
    const int32_t top = strip * kStripRows;
    const int32_t bottom = std::min(top + kStripRows, height_);
    switch (type) {
    case TransitionType::FadeIn:
    case TransitionType::FadeOut:
      captured_.DrawDirect(&spare_, &screen_, 0, top, 0, top, width_, bottom, level);
      break;
    case TransitionType::RuleIn:
    case TransitionType::RuleOut:
      if (level < 1) {
        // At level 0 every pixel shows the new screen.
        for (int32_t y = top; y < bottom; ++y) std::copy_n(screen_.Store()->Row(y), width_, spare_.Store()->Row(y));
      } else {
        captured_.DrawMaskedDirect(&spare_, &screen_, 0, top, 0, top, width_, bottom, level);
      }
      break;
    case TransitionType::ColorFade:
      screen_.FillRectMode(&spare_, 0, top, width_, bottom, colour, bmNormal + state_.subMode);
      break;
    default:
      break;
    }
  });
  // Marked changed once, after every strip has run.
  spare_.TouchId();
}

void TVelGraphic::Present(TPresentTarget* display, bool force, bool interlace) {
  // Without a spare picture the draw list presents its changed bands, or all of them when forced
  // or after a redraw request; redraw is cleared either way, even with no display.
  if (!SpareIsDisplayed()) {
    drawList_.PresentToSurface(display, force || state_.redraw, interlace);
  } else if (display) {
    // The spare buffer holds a whole picture: every row goes out.
    TInterlaceScope interlaceScope(false);
    spare_.DrawToSurface(display, 0, 0, 0, 0, width_, height_);
    display->Flip(true);
  }
  state_.redraw = false;
}

void TVelGraphic::InvalidateAll() {
  drawList_.InvalidateAll();
  state_.redraw = true;
}

void TVelGraphic::InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Unlike InvalidateAll this leaves the redraw flag alone, so only the draw list's band tracking
  // decides what is presented.
  drawList_.InvalidateRect(left, top, right, bottom);
}

TPixelStore TVelGraphic::MakeThumbnail(int32_t width, int32_t height) const {
  // A size below 1 or beyond ImageSizeAllowed returns an empty store before anything is allocated.
  if (width < 1 || height < 1 || !ImageSizeAllowed(width, height)) return {};
  TARGB8888 thumbnail;
  thumbnail.SetSize(width, height);
  // Scales the whole display picture with a plain copy, so a transition shown from the spare
  // buffer appears as the player sees it.
  GetDisplayBuffer().DrawStretch(&thumbnail, 0, 0, width, height, 0, 0, width_, height_, 0, 0xFFFFFF, 255, bmCopy, 0,
                                 height);
  return *thumbnail.Store();
}

} // namespace vel
