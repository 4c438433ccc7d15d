#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/image/argb_image.h"

namespace vel {

// Typing states of a message layout.
enum : int32_t { kTypingIdle = 0, kTyping = 1, kTypingPageWait = 2 };

// Tag mask bits: a set bit makes the layout ignore the tags of that group.
enum : int32_t {
  kTagMaskLineBreak = 0x01,     // n, np
  kTagMaskLineStart = 0x02,     // nn, nnp
  kTagMaskPitch = 0x04,         // pi, pip
  kTagMaskColour = 0x08,        // c
  kTagMaskSize = 0x10,          // s, sp
  kTagMaskPosition = 0x20,      // p, pp
  kTagMaskFont = 0x40,          // f
  kTagMaskWait = 0x80,          // w
  kTagMaskSpeed = 0x100,        // spd
  kTagMaskRubyPitch = 0x200,    // rpi
  kTagMaskRubySize = 0x400,     // rs
  kTagMaskRuby = 0x800,         // rb
  kTagMaskRubyPosition = 0x1000, // rp
  kTagMaskRubyFont = 0x2000,    // rf
  kTagMaskRubyColour = 0x4000,  // rc
  kTagMaskIndent = 0x10000,     // i, ip
  kTagMaskCentre = 0x20000,     // pc
  kTagMaskRight = 0x40000,      // pr
  kTagMaskLimit = 0x100000,     // lim
};

struct TLayoutRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TLayoutRect&) const = default;
};

// Everything a message window saves and restores of its layout: settings,
// flags, the pen and the text queues. Pixels, relative to the text area.
struct TMessageLayoutValues {
  TLayoutRect area;
  int32_t penX = 0, penY = 0;
  int32_t lineStart = 0; // where a new line begins along the line
  int32_t charW = 32, charH = 32, prevCharW = 32, prevCharH = 32;
  int32_t pitchX = 0, pitchY = 0, prevPitchX = 0, prevPitchY = 0;
  int32_t colour = -1, prevColour = -1;
  int32_t font = 0, prevFont = 0;
  int32_t rubyColour = -1, prevRubyColour = -1; // -1: the text colour
  int32_t rubyFont = 7;
  int32_t rubyW = 12, rubyH = 12;
  int32_t rubyPitchX = 0, rubyPitchY = 0;
  int32_t rubyOffsetX = 0, rubyOffsetY = -8;
  int32_t speedOverride = -1;
  int32_t defaultSpeed = 50; // ms per character when neither override nor configuration applies
  int32_t waitMs = 0;
  int32_t timeAccumulator = 0;
  int32_t tallestOnLine = 0;
  int32_t charsShown = 0, charsOnLine = 0, hungOnLine = 0;
  int32_t lineLimit = 0, lineUsed = 0;
  int32_t tagMask = 0;
  int32_t state = kTyping;
  bool vertical = false;
  bool pageStop = true;
  bool noWait = false;
  bool autoScroll = false;
  bool autoWait = false;
  bool followConfiguredSpeed = false;
  std::string pending; // marked-up text of the current page
  size_t pendingRead = 0;
  std::string inserted; // text queued by "pc", "pr" and "rb"
  size_t insertedRead = 0;
  std::string logCopy; // what SetText and ApplyTag added since the log was last taken
};

// The names of the tags the layout runs ("p", "s", "c", "rb" ...); a tag of any
// other name is skipped.
std::vector<std::string_view> MarkupTagNames();

// Marked-up text typed onto a text surface: the tag language, the wrapping and
// page rules and the typing speed. A message window owns one, forwards its
// text, updates and input to it, and shows its surface.
class TMessageLayout {
public:
  TMessageLayout();

  // The configured message speed, asked when the layout follows it.
  std::function<int32_t()> ConfiguredSpeed;
  // Called with the auto-wait flag set: for each drawn character (page false)
  // and for each page wait (page true).
  std::function<void(bool page)> OnAutoWait;

  TMessageLayoutValues& Values() { return v_; }
  const TMessageLayoutValues& Values() const { return v_; }
  TARGB8888& Surface() { return surface_; }
  // Left, top, right, bottom of the text drawn since the last Clear; empty when left >= right.
  const TLayoutRect& Dirty() const { return dirty_; }
  bool DirtyEmpty() const { return dirty_.left >= dirty_.right || dirty_.top >= dirty_.bottom; }

  // The size, pitch, colour, font and ruby settings of a new window, and typing.
  void SetDefaults();
  // Tags Clear runs (with the tag mask off) after emptying the page.
  void SetDefaultTags(std::string text) { defaultTags_ = std::move(text); }
  // A new area clears the page and resizes the surface (at least 4 x 4).
  void SetTextRect(const TLayoutRect& area);

  void SetText(std::string_view text);
  void ApplyTag(std::string_view tagText);
  int32_t EffectiveSpeed() const;
  // Lays out the next character (running the tags before it); true when nothing is left.
  bool LayoutStep(bool force);
  // The typing part of a frame update.
  void Update(int32_t elapsedMs);
  // Lays out everything that is left, without waits.
  void ShowAll();
  // Empties the surface and both queues and puts the pen at the start of the page.
  void Clear();
  // Leaves a page wait: scrolls the text up until the pen fits, then types on.
  void ResumeAfterPageWait();
  // Rebuilds a saved page: clears, then lays out `pending` without waits up to
  // `readPosition` (bounded by its length); the text stays pending and the
  // typing state is left for the caller to restore.
  void RestorePage(std::string pending, size_t readPosition);

private:
  enum class TStep { Done, Stop };
  bool Horizontal() const { return !v_.vertical; }
  int32_t AreaWidth() const { return v_.area.right - v_.area.left; }
  int32_t AreaHeight() const { return v_.area.bottom - v_.area.top; }
  bool AreaEmpty() const { return AreaWidth() <= 0 || AreaHeight() <= 0; }
  int32_t LineLength() const { return Horizontal() ? AreaWidth() : AreaHeight(); }
  int32_t& PenAlong() { return Horizontal() ? v_.penX : v_.penY; }
  int32_t TopLineY() const { return std::max(0, v_.pitchY); }
  bool AtLineStart() const;
  void PenToStart();
  void Append(std::string_view text);
  bool NextToken(std::string_view& token, bool& isTag) const;
  void Consume(size_t length);
  TStep RunTag(std::string_view token);
  TStep RunRuby(std::string_view token, const std::string& base, const std::string& ruby);
  // The wait, wrapping and page tests before text of `length` bytes starting
  // with `first`, by its exact width when known (>= 0) or else by the
  // estimate; `hang` tells that it is drawn past the margin.
  TStep FitTests(std::string_view first, size_t length, int64_t exactWidth, bool& hang);
  int32_t FitScrollAmount() const;
  TStep DrawCharacter(std::string_view token);
  bool PageFull() const;
  void LineBreak(int32_t step);
  void Scroll(int32_t amount);
  void SetPitch(int32_t x, int32_t y);
  void Queue(std::string_view text);
  void GrowDirty(int32_t x, int32_t y, const TTextExtent& extent);
  void RunDefaultTags();

  TMessageLayoutValues v_;
  TARGB8888 surface_;
  TLayoutRect dirty_;
  std::string defaultTags_;
  // The pending text ends here for the steps of RestorePage.
  size_t pendingEnd_ = std::string::npos;
};

} // namespace vel
