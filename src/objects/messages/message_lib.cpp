/*
 * Runs a message window on top of the image object by forwarding text, tags, updates and input to
 * its TMessageLayout, while keeping its own fade of the text surface and drawing that surface when
 * no animation shows it. The setters here do not change the layout at once: each one formats a tag
 * string and appends it through ApplyTag, so the setting takes effect at its place in the text.
 * Clear, a new text area and Reset copy the layout's style values into pageStyle_, which the save
 * record keeps so that a loaded page can be laid out again. Voices go to the owner's voice object
 * on the lip-sync channel, and CommitLog hands the collected log copy to the backlog.
 */
#include "objects/messages/message_lib.h"

#include "base/saturate.h"
#include "base/system_data.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/draw/draw_list.h"
#include "objects/log_data.h"
#include "objects/messages/message_markup.h"
#include "objects/messages/message_voice.h"
#include "objects/script_parts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vel {

namespace {

// Fade units per second for an instant fade: FadeFull (1024) times 1000, so the whole fade takes
// one millisecond.
constexpr int32_t kFullFadeSpeed = 1024000;
// Length of the voice fade-out when a page is cleared.
constexpr int32_t kVoiceFadeMs = 500;
// Blend mode argument passed to AddDraw for the text surface.
constexpr int32_t kNormalBlend = 2;

// The output is cut to the buffer size. Every tag string formatted here fits in it.
std::string Format(const char* format, int32_t a) {
  char text[32];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

std::string Format(const char* format, int32_t a, int32_t b) {
  char text[48];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Takes an unsigned value so that it matches the %x conversion.
std::string FormatColour(const char* format, uint32_t colour) {
  char text[32];
  std::snprintf(text, sizeof text, format, colour);
  return text;
}

// The layout values a page starts from, in the order save records keep them.
using V = TMessageLayoutValues;
// Pointers to members let TakePageStyle and PutPageStyle copy the style without naming each field.
// Reordering this list changes the meaning of the saved records.
constexpr std::array<int32_t V::*, 22> kPageStyleFields = {
    &V::charW,      &V::charH,          &V::prevCharW,   &V::prevCharH,     &V::pitchX, &V::pitchY,
    &V::prevPitchX, &V::prevPitchY,     &V::colour,      &V::prevColour,    &V::font,   &V::prevFont,
    &V::rubyColour, &V::prevRubyColour, &V::rubyFont,    &V::rubyW,         &V::rubyH,  &V::rubyPitchX,
    &V::rubyPitchY, &V::rubyOffsetX,    &V::rubyOffsetY, &V::speedOverride};
// Index of font in the list above. The static_assert fails to compile if the list is reordered
// without updating this index.
constexpr size_t kStyleFont = 10;
static_assert(kPageStyleFields[kStyleFont] == &V::font);

} // namespace

TMessageLib::TMessageLib(TImageOwner owner, TScriptBacklog* backlog) : TImageLib(owner), backlog_(backlog) {
  // Points the animation at the layout's surface, so the "*messurface" layers show the typed text.
  Animation().SetMessageSurface(&layout_.Surface());
  Animation().UseMessageSurface(true);
  layout_.ConfiguredSpeed = [] { return SystemConfig.MessageSpeed; };
  layout_.OnAutoWait = [this](bool page) { AutoModeWait(page); };
  // Fade time 0 gives the instant fade speed.
  SetFadeTime(0);
  Reset();
}

TMessageLib::~TMessageLib() = default;

void TMessageLib::Reset() {
  // The voice fades on the channel in use before the image reset sets it back.
  Clear();
  TImageLib::Reset();
  layout_.SetDefaults();
  layout_.Clear();
  // The style is taken again here because the one Clear took above came before SetDefaults.
  TakePageStyle();
  speaker_.clear();
  voiceFile_.clear();
  voiceVolume_ = 255;
  fadeProgress_ = 0;
}

void TMessageLib::SetFadeTime(int32_t ms) {
  // Examples: 500 ms gives 1024000 / 500 = 2048 units per second, so the fade completes in 500 ms.
  // A time of 0 or less gives the instant speed. A time above 1024000 ms is held to 1 unit per
  // second.
  fadeConfigured_ = ms >= 1 ? std::max(kFullFadeSpeed / ms, 1) : kFullFadeSpeed;
  // Keeps the current direction, so a window that is fading out goes on fading out at the new
  // speed.
  fadeSpeed_ = fadeSpeed_ < 0 ? -fadeConfigured_ : fadeConfigured_;
}

void TMessageLib::Update(int32_t code, int32_t elapsedMs) {
  TImageLib::Update(code, elapsedMs);
  // Frames longer than a second count as one second. The product is computed in int64: at 2048
  // units per second, 16 ms adds 32 units, and the result is clamped to 0..FadeFull.
  const int64_t elapsed = std::clamp(elapsedMs, 0, 1000);
  fadeProgress_ = int32_t(std::clamp<int64_t>(fadeProgress_ + elapsed * fadeSpeed_ / 1000, 0, FadeFull));
  layout_.Update(elapsedMs);
  UpdateScrollMotion();
}

// A page wait shows the window's "*OnScroll" motion; typing on turns it to
// "*OffScroll". Only a visible window switches, so a window being hidden
// keeps its "*Disable" motion and does not show itself again.
void TMessageLib::UpdateScrollMotion() {
  if (!Visible()) return;
  const int32_t onScroll = IndexOfMotion("*OnScroll");
  if (onScroll < 0) return;
  if (TypingState() == kTypingPageWait)
    SetMotion(onScroll, false);
  else if (GetMotion() == onScroll)
    SetMotionByName("*OffScroll", true);
}

void TMessageLib::Draw(TARGB8888CellDraw* target, int32_t pass, int32_t offsetY, int32_t offsetX) {
  TImageLib::Draw(target, pass, offsetY, offsetX);
  // An animation shows the text through its "*messurface" layers; a window
  // without one (no file, or a filled rectangle) draws the text itself.
  const bool animated = !FileName(0).empty() && !IsFillRect();
  // Nothing is drawn without a target, outside this window's passes, when an animation shows the
  // text, while the text is fully faded out, or when nothing has been drawn since the last Clear.
  if (!target || (DrawMask() & pass) == 0 || animated || fadeProgress_ <= 0 || layout_.DirtyEmpty()) return;
  const TLayoutRect& dirty = layout_.Dirty();
  const TLayoutRect& area = TextRect();
  // The offsets are summed in int64 and saturated, so large positions cannot overflow.
  const int32_t x = SaturateToInt32(int64_t(offsetX) + X() + area.left + dirty.left);
  const int32_t y = SaturateToInt32(int64_t(offsetY) + Y() + area.top + dirty.top);
  // Draws only the dirty part of the surface, 10 above the window's Z. Opacity scales with the
  // fade: a progress of 512 gives 512 * 255 / 1024 = 127.
  target->AddDraw(x, y, dirty.left, dirty.top, dirty.right, dirty.bottom, SaturateToInt32(int64_t(Z()) + 10), 0,
                  &layout_.Surface(), 0, fadeProgress_ * 255 / FadeFull, 0, 0xFFFFFF, kNormalBlend);
}

void TMessageLib::Show() {
  TImageLib::Show();
  // Showing makes the text opaque at once, not faded in.
  fadeProgress_ = FadeFull;
  fadeSpeed_ = fadeConfigured_;
}

void TMessageLib::Hide() {
  TImageLib::Hide();
  fadeSpeed_ = -fadeConfigured_;
  fadeProgress_ = 0;
}

void TMessageLib::Appear() {
  fadeSpeed_ = fadeConfigured_;
  // Advances the fade by one millisecond's step before the base Appear runs.
  fadeProgress_ = std::min(FadeFull, fadeProgress_ + FadeStep());
  TImageLib::Appear();
}

void TMessageLib::Disappear() {
  TImageLib::Disappear();
  fadeSpeed_ = -fadeConfigured_;
  fadeProgress_ = std::max(0, fadeProgress_ - FadeStep());
}

void TMessageLib::Advance(int32_t code) {
  // Codes outside the event mask are ignored. When the window is idle, nothing happens.
  if ((EventMask() & code) == 0) return;
  if (TypingState() == kTyping) {
    ShowAll();
    fadeProgress_ = FadeFull;
    fadeSpeed_ = fadeConfigured_;
  } else if (TypingState() == kTypingPageWait) {
    layout_.ResumeAfterPageWait();
  }
}

void TMessageLib::SetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const auto hold = [](int32_t v) { return std::clamp(v, -MaxAreaCoordinate, MaxAreaCoordinate); };
  const TLayoutRect area{hold(left), hold(top), hold(right), hold(bottom)};
  // A rectangle equal to the current one, after clamping, returns here, so setting the same area
  // again does not clear the page.
  if (area == TextRect()) return;
  layout_.SetTextRect(area);
  PageCleared();
}

void TMessageLib::SetText(std::string_view text) {
  // With open-on-text set, each text first makes the window appear.
  if (openOnText_) Appear();
  layout_.SetText(text);
}

void TMessageLib::ApplyTag(std::string_view tagText) { layout_.ApplyTag(tagText); }

void TMessageLib::SetTextPosition(int32_t x, int32_t y) { ApplyTag(Format("p,%d,%d", x, y)); }

void TMessageLib::SetCharSize(int32_t w, int32_t h) { ApplyTag(Format("s,%d,%d", w, h)); }

// Eight hexadecimal digits: the tag parser reads no blanks after the "$".
void TMessageLib::SetColor(uint32_t colour) { ApplyTag(FormatColour("c,$%08x", colour)); }

void TMessageLib::SetPitch(int32_t x, int32_t y) { ApplyTag(Format("pi,%d,%d", x, y)); }

void TMessageLib::SetFontSlot(int32_t slot) { ApplyTag(Format("f,%d", slot)); }

void TMessageLib::SetWaitTag(int32_t ms) {
  // Under no-wait, no tag is emitted at all, so the text keeps no record of the wait.
  if (!NoWait()) ApplyTag(Format("w,%d", ms));
}

void TMessageLib::SetSpeedTag(int32_t ms) { ApplyTag(Format("spd,%d", ms)); }

void TMessageLib::SetRubyColor(uint32_t colour) { ApplyTag(FormatColour("rc,$%08x", colour)); }

void TMessageLib::SetRubyFont(int32_t slot) { ApplyTag(Format("rf,%d", slot)); }

void TMessageLib::SetRubyPitch(int32_t x, int32_t y) { ApplyTag(Format("rpi,%d,%d", x, y)); }

void TMessageLib::SetRubySize(int32_t w, int32_t h) { ApplyTag(Format("rs,%d,%d", w, h)); }

void TMessageLib::SetRubyPosition(int32_t x, int32_t y) { ApplyTag(Format("rp,%d,%d", x, y)); }

void TMessageLib::Clear() {
  layout_.Clear();
  PageCleared();
}

// The style a new page starts from is kept for the save record, and the
// speaker's voice, still playing on the lip-sync channel, fades out.
void TMessageLib::PageCleared() {
  TakePageStyle();
  TMessageVoice* voice = Owner().voice;
  // A load rebuilds the page without fading the voice out, and nothing happens when the lip-sync
  // channel is silent.
  if (loading_ || !voice || !voice->Playing(LipSyncChannel())) return;
  voice->FadeOut(LipSyncChannel(), kVoiceFadeMs);
}

void TMessageLib::ShowAll() { layout_.ShowAll(); }

void TMessageLib::SetVertical(bool on) {
  layout_.Values().vertical = on;
  // The page is cleared, which puts the pen at the start for the new direction.
  Clear();
}

void TMessageLib::SetVoiceVolume(int32_t volume) { voiceVolume_ = std::clamp(volume, 0, 255); }

void TMessageLib::PlayVoice(std::string_view file, bool play) {
  voiceFile_ = std::string(file.substr(0, MaxVoiceNameLength));
  // An empty name returns before Stop, so a voice that is already playing keeps playing.
  if (voiceFile_.empty()) return;
  const size_t group = size_t(GetSpeakerVoiceIndex(speaker_));
  TMessageVoice* voice = Owner().voice;
  if (!voice) return;
  // Stopped before the mute and skip tests, so a muted or skipped voice still ends the previous
  // one, and its file name is still recorded.
  voice->Stop(LipSyncChannel());
  if (SystemConfig.ActorMute[group] != 0 || !play || SystemConfig.SkipInProgress) return;
  TVoicePlay request;
  request.file = voiceFile_;
  // Example: a group volume of 200 and a voice volume of 128 give 200 * 128 / 255 = 100.
  request.volume = std::clamp(SystemConfig.ActorVolume[group], 0, 255) * voiceVolume_ / 255;
  request.seek = voiceSeek_;
  request.skipSilence = voiceSkipSilence_;
  request.agcLevel = voiceAGCLevel_;
  voice->Play(LipSyncChannel(), request);
}

bool TMessageLib::HasPendingLog() const {
  const std::string& log = layout_.Values().logCopy;
  for (size_t pos = 0; pos < log.size();) {
    const TMarkupToken token = NextMarkupToken(log, pos);
    // The first token that is a character, not a tag, decides the result. Empty text and text made
    // only of tags give false.
    if (!token.isTag) return true;
    pos += token.text.size();
  }
  return false;
}

void TMessageLib::CommitLog() {
  std::string& log = layout_.Values().logCopy;
  if (backlog_ && HasPendingLog())
    backlog_->Add(log, speaker_, voiceAGCLevel_, voiceVolume_, voiceSkipSilence_, voiceSeek_, voiceFile_);
  // The copy is cleared even when there is no backlog or nothing but tags was collected.
  log.clear();
}

void TMessageLib::AutoModeWait(bool page) {
  if (!OnAutoModeWait) return;
  // A page wait adds the click time. A character adds the larger of the message speed and the
  // auto-play wait time.
  OnAutoModeWait(page ? SystemConfig.AutoPlayClickTime
                      : std::max(SystemConfig.MessageSpeed, SystemConfig.AutoPlayWaitTime));
}

void TMessageLib::TakePageStyle() {
  for (size_t i = 0; i < pageStyle_.size(); ++i) pageStyle_[i] = layout_.Values().*kPageStyleFields[i];
}

void TMessageLib::PutPageStyle(const TPageStyle& style) {
  for (size_t i = 0; i < style.size(); ++i) layout_.Values().*kPageStyleFields[i] = style[i];
  // The style is also stored as pageStyle_, so saving again right away writes the same values.
  pageStyle_ = style;
}

int32_t TMessageLib::StyleFont(const TPageStyle& style) { return style[kStyleFont]; }

} // namespace vel
