#pragma once
#include "objects/image_lib.h"
#include "objects/messages/message_layout.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vel {

class TScriptBacklog;

// A message window: an image object that types marked-up text onto its own
// text surface, fades the text in and out as the window opens and closes,
// plays the speaker's voice on its lip-sync channel and hands each finished
// text to the backlog. Without a main image file the text surface is drawn
// by itself; with one, the animation's "*messurface" layers show it.
class TMessageLib : public TImageLib {
public:
  // The message part of the save record, after the image record.
  static constexpr size_t MessageBlockSize = 668;
  static constexpr size_t MaxVoiceNameLength = 127;
  // Fade progress runs from 0 (text hidden) to this (text opaque).
  static constexpr int32_t FadeFull = 1024;
  // Text area coordinates are held to the sides a picture may have, so the
  // area's sizes never overflow.
  static constexpr int32_t MaxAreaCoordinate = 16384;

  // `backlog` receives committed texts (borrowed, may be null).
  explicit TMessageLib(TImageOwner owner = {}, TScriptBacklog* backlog = nullptr);
  ~TMessageLib() override;

  void Reset() override;
  void Update(int32_t code, int32_t elapsedMs) override;
  void Draw(TARGB8888CellDraw* target, int32_t pass, int32_t offsetY, int32_t offsetX) override;
  void Show() override;
  void Hide() override;
  void Appear() override;
  void Disappear() override;
  // An input: while typing the rest of the text is shown at once and the
  // fade completes; in a page wait the text scrolls and typing resumes.
  void Advance(int32_t code) override;
  bool SaveToStream(TStream& stream) override;
  // Puts the window back exactly as it was saved: it moves on at its next
  // update, so saving again at once gives the same record.
  bool LoadFromStream(TStream& stream) override;

  TMessageLayout& Layout() { return layout_; }
  const TMessageLayout& Layout() const { return layout_; }
  void SetBacklog(TScriptBacklog* backlog) { backlog_ = backlog; }

  // Fade time of the text as the window opens and closes (0: at once).
  void SetFadeTime(int32_t ms);
  int32_t FadeProgress() const { return fadeProgress_; }
  int32_t FadeSpeed() const { return fadeSpeed_; }

  // The text area inside the window; a new one clears the page.
  void SetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetTextSize(int32_t width, int32_t height) { SetTextRect(0, 0, width, height); }
  const TLayoutRect& TextRect() const { return layout_.Values().area; }

  // Appends marked-up text (line ends become line breaks) and types it.
  void SetText(std::string_view text);
  // Appends "[tagText]" to the text, so a setting applies at its place in it.
  void ApplyTag(std::string_view tagText);
  // Setters that emit tags.
  void SetTextPosition(int32_t x, int32_t y);
  void SetCharSize(int32_t w, int32_t h);
  void SetColor(uint32_t colour);
  void SetPitch(int32_t x, int32_t y);
  void SetFontSlot(int32_t slot);
  // A wait tag; nothing while the no-wait flag is set.
  void SetWaitTag(int32_t ms);
  void SetSpeedTag(int32_t ms);
  void SetRubyColor(uint32_t colour);
  void SetRubyFont(int32_t slot);
  void SetRubyPitch(int32_t x, int32_t y);
  void SetRubySize(int32_t w, int32_t h);
  void SetRubyPosition(int32_t x, int32_t y);

  // Empties the page and both text queues, puts the pen at the start and
  // fades out the voice still playing on the lip-sync channel.
  void Clear();
  // Lays out the rest of the text at once, without waits.
  void ShowAll();
  // 0 idle, 1 typing, 2 waiting for a page turn.
  int32_t TypingState() const { return layout_.Values().state; }
  bool IsTyping() const { return TypingState() == kTyping; }

  // Flags and plain settings.
  void SetPageStop(bool on) { layout_.Values().pageStop = on; }
  void SetNoWait(bool on) { layout_.Values().noWait = on; }
  void SetOpenOnText(bool on) { openOnText_ = on; }
  void SetAutoWaitCount(bool on) { layout_.Values().autoWait = on; }
  void SetFollowConfiguredSpeed(bool on) { layout_.Values().followConfiguredSpeed = on; }
  void SetAutoScroll(bool on) { layout_.Values().autoScroll = on; }
  // Vertical writing; the page is cleared.
  void SetVertical(bool on);
  void SetLineStart(int32_t offset) { layout_.Values().lineStart = offset; }
  void SetDefaultSpeed(int32_t ms) { layout_.Values().defaultSpeed = ms; }
  void SetTagMask(int32_t mask) { layout_.Values().tagMask = mask & 0xFFFFFF; }
  bool PageStop() const { return layout_.Values().pageStop; }
  bool NoWait() const { return layout_.Values().noWait; }
  bool OpenOnText() const { return openOnText_; }
  bool AutoWaitCount() const { return layout_.Values().autoWait; }
  bool AutoScroll() const { return layout_.Values().autoScroll; }
  bool Vertical() const { return layout_.Values().vertical; }
  int32_t LineStart() const { return layout_.Values().lineStart; }
  int32_t TagMask() const { return layout_.Values().tagMask; }
  // A text the script keeps on the window.
  void SetWindowText(std::string_view text) { windowText_ = std::string(text.substr(0, MaxVoiceNameLength)); }
  const std::string& WindowText() const { return windowText_; }

  // The speaker and the voice recorded with the backlog entry.
  void SetSpeakerName(std::string_view name) { speaker_ = std::string(name.substr(0, MaxVoiceNameLength)); }
  void SetVoiceVolume(int32_t volume);
  void SetVoiceSeek(int32_t ms) { voiceSeek_ = ms; }
  void SetVoiceSkipSilence(int32_t threshold) { voiceSkipSilence_ = threshold; }
  void SetVoiceAGCLevel(int32_t level) { voiceAGCLevel_ = level; }
  const std::string& SpeakerName() const { return speaker_; }
  const std::string& VoiceFile() const { return voiceFile_; }
  int32_t VoiceVolume() const { return voiceVolume_; }
  int32_t VoiceSeek() const { return voiceSeek_; }
  int32_t VoiceSkipSilence() const { return voiceSkipSilence_; }
  int32_t VoiceAGCLevel() const { return voiceAGCLevel_; }
  // Records the voice file and, when `play` is set and neither the
  // speaker's voice group is muted nor a skip runs, plays it on the
  // lip-sync channel at the group's volume scaled by the voice volume.
  void PlayVoice(std::string_view file, bool play);

  // Adds the text shown since the last commit to the backlog when it holds
  // more than tags, then forgets it.
  void CommitLog();
  bool HasPendingLog() const;

  // Called with the milliseconds to add to the auto-advance timer: the
  // per-character and per-page waits of auto mode, while the auto-wait flag is set.
  std::function<void(int32_t ms)> OnAutoModeWait;

private:
  // The style values the layout had when the page was last cleared (sizes,
  // pitches, colours, fonts, ruby settings, speed): a loaded page is laid out
  // again from them.
  using TPageStyle = std::array<int32_t, 22>;
  // The message block of a save record, read whole before anything is applied.
  struct TSavedMessage;

  // One millisecond's worth of the fade.
  int32_t FadeStep() const { return fadeConfigured_ / 1000; }
  void PageCleared();
  void TakePageStyle();
  void PutPageStyle(const TPageStyle& style);
  // The font slot of a page style.
  static int32_t StyleFont(const TPageStyle& style);
  void AutoModeWait(bool page);
  void UpdateScrollMotion();
  std::vector<uint8_t> WriteMessageBlock() const;
  static bool ReadMessageBlock(TStream& stream, TSavedMessage& saved);
  void ApplySaved(TSavedMessage& saved);

  TMessageLayout layout_;
  TScriptBacklog* backlog_ = nullptr; // borrowed
  TPageStyle pageStyle_;
  int32_t fadeProgress_ = 0;
  int32_t fadeSpeed_ = 1024000;      // units per second; negative fades out
  int32_t fadeConfigured_ = 1024000; // from SetFadeTime
  bool openOnText_ = false;
  bool loading_ = false;
  std::string speaker_;
  std::string voiceFile_;
  std::string windowText_;
  int32_t voiceVolume_ = 255;
  int32_t voiceSeek_ = 0;
  int32_t voiceSkipSilence_ = 0;
  int32_t voiceAGCLevel_ = 0;
};

} // namespace vel
