/*
 * Lays out markup text onto a text surface one token at a time, typing it out over time. Text
 * enters v_.pending through Append, while the pc, pr and rb tags push text into v_.inserted, which
 * NextToken always drains before pending resumes. LayoutStep takes the next token and either draws
 * a character through DrawCharacter and FitTests, or runs a tag through RunTag, which changes pen,
 * size, pitch, colour and ruby state in v_. Update spends elapsed time at EffectiveSpeed
 * milliseconds per step, and waits, page stops and the idle state hold it back; ShowAll and
 * RestorePage force steps without waiting. dirty_ gathers the surface area drawn since Clear.
 */
#include "objects/messages/message_layout.h"

#include <algorithm>
#include <cmath>

#include "base/kana_width.h"
#include "base/number_text.h"
#include "base/saturate.h"
#include "base/sjis_text.h"
#include "objects/messages/message_markup.h"
#include "platform/sjis.h"

namespace vel {

namespace {

// Transparent grey: the colour of an empty text surface.
constexpr uint32_t kEmptyTextColour = 0x00888888;
// Bounds on the steps of one typing update and of ShowAll.
constexpr int32_t kStepsPerUpdate = 4096;
// One more than the per-update bound. ShowAll uses it to cap its forced steps, and RestorePage
// uses it in its budget, so a text that never reaches idle cannot loop forever.
constexpr int32_t kShowAllSteps = 4097;

// Computes in 64 bits and then saturates, so a large percent cannot overflow. Division truncates,
// so Percent(33, 50) is 16.
int32_t Percent(int32_t value, int32_t percent) { return SaturateToInt32(int64_t(value) * percent / 100); }

// Gives a tag name the bit in v_.tagMask that disables it, and the number of arguments it needs to
// use its own values; with fewer, RunTag takes that tag's fallback branch.
struct TTagRule {
  std::string_view name;
  int32_t maskBit;
  size_t needed;
};

constexpr TTagRule kTagRules[] = {
    {"p", kTagMaskPosition, 2},      {"pp", kTagMaskPosition, 2},      {"s", kTagMaskSize, 2},
    {"sp", kTagMaskSize, 2},         {"pi", kTagMaskPitch, 2},         {"pip", kTagMaskPitch, 2},
    {"c", kTagMaskColour, 1},        {"f", kTagMaskFont, 1},           {"w", kTagMaskWait, 1},
    {"n", kTagMaskLineBreak, 1},     {"np", kTagMaskLineBreak, 1},     {"nn", kTagMaskLineStart, 1},
    {"nnp", kTagMaskLineStart, 1},   {"i", kTagMaskIndent, 1},         {"ip", kTagMaskIndent, 1},
    {"pc", kTagMaskCentre, 1},       {"pr", kTagMaskRight, 1},         {"lim", kTagMaskLimit, 1},
    {"spd", kTagMaskSpeed, 1},       {"rb", kTagMaskRuby, 2},          {"rc", kTagMaskRubyColour, 1},
    {"rf", kTagMaskRubyFont, 1},     {"rs", kTagMaskRubySize, 2},      {"rp", kTagMaskRubyPosition, 2},
    {"rpi", kTagMaskRubyPitch, 2},
};

// A linear search. Unknown names give nullptr, and RunTag then consumes such a tag with no effect.
const TTagRule* FindTagRule(std::string_view name) {
  for (const TTagRule& rule : kTagRules)
    if (rule.name == name) return &rule;
  return nullptr;
}

// Spaces, half or full width, may hang past the line end instead of wrapping.
bool IsHangingSpace(std::string_view ch) {
  static const std::string& fullWidthSpace = Sjis("　");
  return ch == " " || ch == fullWidthSpace;
}

// Opening brackets that DrawCharacter pulls back by lineStart when they start a line.
bool IsLineStartBracket(std::string_view ch) {
  static const std::string& corner = Sjis("「");
  static const std::string& round = Sjis("（");
  return ch == corner || ch == round;
}

} // namespace

// Names in table order, duplicates of a mask bit included.
std::vector<std::string_view> MarkupTagNames() {
  std::vector<std::string_view> names;
  for (const TTagRule& rule : kTagRules) names.push_back(rule.name);
  return names;
}

// The surface starts at 8 by 8 until SetTextRect sizes it; Clear then fills it and places the pen.
TMessageLayout::TMessageLayout() {
  surface_.SetSize(8, 8);
  Clear();
}

// Resets style fields only. Pending text, the pen and the dirty area are left untouched.
void TMessageLayout::SetDefaults() {
  v_.charW = v_.charH = v_.prevCharW = v_.prevCharH = 32;
  v_.colour = v_.prevColour = -1;
  v_.font = v_.prevFont = 0;
  v_.pitchX = v_.pitchY = v_.prevPitchX = v_.prevPitchY = 0;
  v_.rubyW = v_.rubyH = 12;
  v_.rubyColour = v_.prevRubyColour = -1;
  v_.rubyFont = 7;
  v_.rubyPitchX = v_.rubyPitchY = 0;
  v_.rubyOffsetX = 0;
  v_.rubyOffsetY = -8;
  v_.speedOverride = -1;
  v_.state = kTyping;
}

void TMessageLayout::SetTextRect(const TLayoutRect& area) {
  // An unchanged area keeps the surface and its text. Any change resizes the surface to at least 4
  // by 4 and clears it, dropping pending text.
  if (area == v_.area) return;
  v_.area = area;
  surface_.SetSize(std::max(AreaWidth(), 4), std::max(AreaHeight(), 4));
  Clear();
}

void TMessageLayout::Append(std::string_view text) {
  // logCopy gathers every appended text, while pending holds what typing still has to read.
  // Setting kTyping wakes an idle layout.
  v_.pending += text;
  v_.logCopy += text;
  v_.state = kTyping;
}

void TMessageLayout::SetText(std::string_view text) {
  // Plain line breaks become tags first. With an effective speed of 0 the whole text is shown at
  // once.
  Append(MessageLineBreaksToTags(text));
  if (EffectiveSpeed() == 0) ShowAll();
}

// The tag goes through Append, so it runs in order with the text around it and also lands in
// logCopy.
void TMessageLayout::ApplyTag(std::string_view tagText) {
  std::string tag;
  tag.reserve(tagText.size() + 2);
  tag += '[';
  tag += tagText;
  tag += ']';
  Append(tag);
}

int32_t TMessageLayout::EffectiveSpeed() const {
  int32_t speed = v_.speedOverride;
  // A non-negative speedOverride set by spd wins. Otherwise the ConfiguredSpeed callback is used
  // when it is followed and set, else defaultSpeed; negative values clamp to 0.
  if (speed < 0) speed = v_.followConfiguredSpeed && ConfiguredSpeed ? ConfiguredSpeed() : v_.defaultSpeed;
  return std::max(speed, 0);
}

void TMessageLayout::PenToStart() {
  if (Horizontal()) {
    v_.penX = v_.lineStart;
    v_.penY = TopLineY();
  } else {
    // Vertical text starts one column (charH plus pitchY) in from the right edge and runs downward
    // from lineStart.
    v_.penX = SaturateToInt32(int64_t(AreaWidth()) - v_.charH - v_.pitchY);
    v_.penY = v_.lineStart;
  }
}

void TMessageLayout::Clear() {
  // Both queues, the surface and the line counters are reset and defaultTags_ run again, while
  // style fields keep their values.
  surface_.FillRect(0, 0, surface_.GetWidth(), surface_.GetHeight(), kEmptyTextColour);
  v_.pending.clear();
  v_.pendingRead = 0;
  v_.inserted.clear();
  v_.insertedRead = 0;
  v_.charsShown = v_.charsOnLine = v_.hungOnLine = v_.tallestOnLine = 0;
  v_.lineLimit = v_.lineUsed = 0;
  v_.waitMs = v_.timeAccumulator = 0;
  PenToStart();
  // An inverted box with left and top beyond right and bottom, so the first GrowDirty call sets it
  // to exactly the drawn box.
  dirty_ = {1000, 1000, 0, 0};
  RunDefaultTags();
}

void TMessageLayout::RunDefaultTags() {
  if (defaultTags_.empty()) return;
  // tagMask is cleared so every default tag applies, even one disabled for the text, and then
  // restored.
  int32_t mask = v_.tagMask;
  v_.tagMask = 0;
  // The default tags run from the insert queue, which Clear has just emptied;
  // characters among them are skipped.
  v_.inserted = defaultTags_;
  while (v_.insertedRead < v_.inserted.size()) {
    TMarkupToken token = NextMarkupToken(v_.inserted, v_.insertedRead);
    // Characters are consumed without being drawn. A tag returning Stop has not consumed its own
    // token (only rb does this), so it is consumed here to keep the loop moving.
    if (!token.isTag || RunTag(token.text) == TStep::Stop) Consume(token.text.size());
  }
  v_.tagMask = mask;
}

// Pending is read only up to pendingEnd_, which RestorePage sets to end its replay at a saved
// position. Returns false once both queues are drained, leaving token unchanged.
bool TMessageLayout::NextToken(std::string_view& token, bool& isTag) const {
  const std::string* text = &v_.inserted;
  size_t pos = v_.insertedRead;
  if (pos >= text->size()) {
    text = &v_.pending;
    pos = v_.pendingRead;
    if (pos >= std::min(text->size(), pendingEnd_)) return false;
  }
  TMarkupToken next = NextMarkupToken(*text, pos);
  token = next.text;
  isTag = next.isTag;
  return true;
}

// Advances the queue NextToken read from: inserted while it has unread bytes, otherwise pending,
// capped at its size. Inserted is emptied once fully read, so the read position starts again at 0.
void TMessageLayout::Consume(size_t length) {
  if (v_.insertedRead < v_.inserted.size()) {
    v_.insertedRead += length;
    if (v_.insertedRead >= v_.inserted.size()) {
      v_.inserted.clear();
      v_.insertedRead = 0;
    }
  } else {
    v_.pendingRead = std::min(v_.pendingRead + length, v_.pending.size());
  }
}

// Inserts at the read position, so the queued text is read before the rest of the text already
// inserted.
void TMessageLayout::Queue(std::string_view text) { v_.inserted.insert(v_.insertedRead, text); }

// Does at most one drawing action. It returns false after a character, a stopping tag or a wait,
// and true only when both queues are drained. force clears a pending wait.
bool TMessageLayout::LayoutStep(bool force) {
  if (force) v_.waitMs = 0;
  else if (v_.waitMs > 0) return false;
  std::string_view token;
  bool isTag = false;
  while (NextToken(token, isTag)) {
    if (!isTag) {
      DrawCharacter(token);
      return false;
    }
    if (RunTag(token) == TStep::Stop) return false;
    // A wait holds back what follows it, and keeps a trailing wait from
    // ending the text before its time.
    if (v_.waitMs > 0) return false;
  }
  v_.state = kTypingIdle;
  return true;
}

void TMessageLayout::SetPitch(int32_t x, int32_t y) {
  v_.pitchX = x;
  v_.pitchY = y;
  // In horizontal text the pen is never left less than pitchY from the top.
  if (Horizontal() && v_.penY < v_.pitchY) v_.penY = v_.pitchY;
}

// Unknown or masked tags are consumed with no effect. A bare s, pi, c or f restores the previous
// value, and each setting keeps the old value for the next such call.
TMessageLayout::TStep TMessageLayout::RunTag(std::string_view token) {
  TMarkupTag tag = ParseMarkupTag(token);
  const TTagRule* rule = FindTagRule(tag.name);
  bool active = rule && !(v_.tagMask & rule->maskBit);
  bool has = rule && tag.args.size() >= rule->needed;
  // A ruby tag stays unread when its base does not fit yet.
  if (active && has && rule->name == "rb") return RunRuby(token, tag.args[0], tag.args[1]);
  Consume(token.size());
  if (!active) return TStep::Done;

  // num is called only when has is true, which guarantees that index i exists. StrToIntDef returns
  // the fallback for text that is not a number.
  auto num = [&](size_t i, int32_t fallback) { return StrToIntDef(tag.args[i], fallback); };
  std::string_view name = rule->name;
  // along is a reference into the pen, so the tags below move the pen through it.
  int32_t& along = PenAlong();
  if (name == "p") {
    // Clamped to the area: [p,900,20] in a 640-wide area puts the pen at x 640. Unlike pp, it also
    // resets hungOnLine.
    v_.penX = has ? std::max(0, std::min(num(0, 0), AreaWidth())) : 0;
    v_.penY = has ? std::max(0, std::min(num(1, 0), AreaHeight())) : 0;
    v_.hungOnLine = 0;
  } else if (name == "pp") {
    v_.penX = has ? Percent(AreaWidth(), num(0, 0)) : 0;
    v_.penY = has ? Percent(AreaHeight(), num(1, 0)) : 0;
  } else if (name == "s" || name == "sp") {
    if (has) {
      // sp scales the current size, so [sp,50,50] on 32 by 32 gives 16 by 16.
      int32_t w = name == "s" ? num(0, 32) : Percent(v_.charW, num(0, 100));
      int32_t h = name == "s" ? num(1, 32) : Percent(v_.charH, num(1, 100));
      v_.prevCharW = v_.charW;
      v_.prevCharH = v_.charH;
      v_.charW = w;
      v_.charH = h;
    } else {
      std::swap(v_.charW, v_.prevCharW);
      std::swap(v_.charH, v_.prevCharH);
    }
  } else if (name == "pi" || name == "pip") {
    int32_t x = v_.prevPitchX, y = v_.prevPitchY;
    if (has) {
      // pip takes percentages of the current pitch, and a bare tag restores the previous pitch.
      // Either way the old pitch becomes the previous one.
      x = name == "pi" ? num(0, 32) : Percent(v_.pitchX, num(0, 32));
      y = name == "pi" ? num(1, 32) : Percent(v_.pitchY, num(1, 32));
    }
    v_.prevPitchX = v_.pitchX;
    v_.prevPitchY = v_.pitchY;
    SetPitch(x, y);
  } else if (name == "c") {
    int32_t colour = has ? num(0, -1) : v_.prevColour;
    v_.prevColour = v_.colour;
    v_.colour = colour;
  } else if (name == "f") {
    int32_t font = has ? num(0, 0) : v_.prevFont;
    // A font outside 0 to 7 is ignored, leaving both font fields unchanged.
    if (font >= 0 && font < 8) {
      v_.prevFont = v_.font;
      v_.font = font;
    }
  } else if (name == "w") {
    // Skipped while noWait is set, which ShowAll and RestorePage turn on. A bare [w] waits 100 ms.
    if (!v_.noWait) {
      v_.state = kTyping;
      v_.waitMs = has ? num(0, 100) : 100;
    }
  } else if (name == "n" || name == "nn") {
    LineBreak(has ? num(0, 0) : 0);
    // nn also sets the pen along the line to 0, ignoring lineStart.
    if (name == "nn") along = 0;
  } else if (name == "np" || name == "nnp") {
    int32_t lineStep = SaturateToInt32(int64_t(v_.charH) + v_.pitchY);
    // The argument is a percentage of the line step: with charH 32 and pitchY 8, [np,50] breaks by
    // 20. A bare tag passes 0, so LineBreak uses its default step.
    LineBreak(has ? Percent(lineStep, num(0, name == "np" ? 100 : 0)) : 0);
    if (name == "nnp") along = 0;
  } else if (name == "i" || name == "ip") {
    if (has) {
      int32_t d = name == "i" ? num(0, 0) : Percent(SaturateToInt32(int64_t(v_.charW) + v_.pitchX), num(0, 100));
      // An indent never moves the pen before 0.
      along = std::max(0, SaturateToInt32(int64_t(along) + d));
    }
  } else if (name == "pc" || name == "pr") {
    if (has) {
      int64_t width = MarkupTextWidth(tag.args[0], v_.charW, v_.pitchX);
      // pc centres the measured width within the line, and pr ends it one charW short of the end.
      // With LineLength 640, width 200 and charW 32, pc starts at 220 and pr at 408.
      int64_t pos = name == "pc" ? (LineLength() - width) / 2 : LineLength() - width - v_.charW;
      along = SaturateToInt32(std::max<int64_t>(pos, 0));
      // The text is queued rather than drawn, so its characters type out one by one and wrap by
      // their exact width.
      Queue(tag.args[0]);
    }
  } else if (name == "lim") {
    if (has) {
      // lineUsed starts again at 0, so the limit is counted from this point.
      v_.lineLimit = num(0, 0);
      v_.lineUsed = 0;
    }
  } else if (name == "spd") {
    v_.speedOverride = has ? num(0, -1) : -1;
  } else if (name == "rc") {
    v_.prevRubyColour = v_.rubyColour;
    v_.rubyColour = has ? num(0, -1) : -1;
  } else if (name == "rf") {
    // rf, rs and rp keep no previous value; a bare tag sets fixed values.
    v_.rubyFont = has ? num(0, 0) : 7;
  } else if (name == "rs") {
    v_.rubyW = has ? num(0, 32) : 12;
    v_.rubyH = has ? num(1, 32) : 12;
  } else if (name == "rp") {
    v_.rubyOffsetX = has ? num(0, 0) : 0;
    v_.rubyOffsetY = has ? num(1, 0) : -12;
  } else if (name == "rpi") {
    v_.rubyPitchX = has ? num(0, 0) : 0;
    v_.rubyPitchY = has ? num(1, 0) : 0;
  }
  return TStep::Done;
}

bool TMessageLayout::AtLineStart() const {
  // At or before lineStart, which counts as 0 when it is negative.
  int32_t along = Horizontal() ? v_.penX : v_.penY;
  return along <= std::max(v_.lineStart, 0);
}

// In horizontal text the next line's bottom passes the area and the pen is below the top line, so
// an oversized first line still draws. In vertical text the column has moved left of 0 and is not
// the first column.
bool TMessageLayout::PageFull() const {
  if (Horizontal()) return int64_t(v_.penY) + v_.charH > AreaHeight() && v_.penY > TopLineY();
  return v_.penX < 0 && int64_t(v_.penX) < int64_t(AreaWidth()) - v_.charH - v_.pitchY;
}

int32_t TMessageLayout::FitScrollAmount() const {
  int64_t overflow = Horizontal() ? int64_t(v_.penY) + v_.charH - AreaHeight() : -int64_t(v_.penX);
  if (overflow <= 0) return 0;
  int64_t lineStep = int64_t(v_.charH) + v_.pitchY;
  // Rounds the overflow up to whole lines: an overflow of 10 with a line step of 40 scrolls 40. A
  // line step of zero or less scrolls just the overflow.
  int64_t amount = lineStep > 0 ? (overflow + lineStep - 1) / lineStep * lineStep : overflow;
  // Never past the first line: a character taller than the area is drawn there.
  int64_t room = Horizontal() ? int64_t(v_.penY) - TopLineY()
                              : int64_t(AreaWidth()) - v_.charH - v_.pitchY - v_.penX;
  return SaturateToInt32(std::max<int64_t>(std::min(amount, room), 0));
}

// Moves drawn text up in horizontal text or right in vertical text, moving the pen and the dirty
// box by the same amount, clamped to the area.
void TMessageLayout::Scroll(int32_t amount) {
  if (amount <= 0) return;
  if (Horizontal()) {
    surface_.ShiftWithFill(0, -amount, kEmptyTextColour);
    v_.penY -= amount;
    dirty_.top = std::max(dirty_.top - amount, 0);
    dirty_.bottom = std::max(dirty_.bottom - amount, 0);
  } else {
    surface_.ShiftWithFill(amount, 0, kEmptyTextColour);
    v_.penX += amount;
    dirty_.left = std::min(SaturateToInt32(int64_t(dirty_.left) + amount), AreaWidth());
    dirty_.right = std::min(SaturateToInt32(int64_t(dirty_.right) + amount), AreaWidth());
  }
  surface_.TouchId();
}

// Leaves a page wait: scrolls just enough for the next line and resumes typing.
void TMessageLayout::ResumeAfterPageWait() {
  Scroll(FitScrollAmount());
  v_.state = kTyping;
}

// Stop leaves the token unread for the next step to retry: after a line break it lands on the new
// line, and after a page stop it waits or scrolls first. hang reports a character allowed past the
// edge.
TMessageLayout::TStep TMessageLayout::FitTests(std::string_view first, size_t length, int64_t exactWidth,
                                               bool& hang) {
  hang = false;
  if (v_.waitMs > 0) return TStep::Stop;
  // Breaking the line cannot help a character at the line start: it is drawn there.
  if (!AtLineStart()) {
    int64_t along = Horizontal() ? v_.penX : v_.penY;
    int64_t lineLength = Horizontal() ? AreaWidth() : AreaHeight();
    // Without an exact width, allows half a cell per byte plus one cell: length 2, charW 32 and
    // pitchX 0 give 64, and the character fits only if along + 64 is below the line length.
    int64_t estimate = std::llround(0.5 * double(length + 2) * (double(v_.charW) + v_.pitchX));
    bool fits = exactWidth >= 0 ? along + exactWidth <= lineLength : along + estimate < lineLength;
    // A character that IsLineEndForbidden reports moves to the next line rather than staying at
    // the end of this one.
    if (!fits && IsLineEndForbidden(first)) {
      LineBreak(0);
      return TStep::Stop;
    }
    if (!fits) {
      // Spaces may always hang. A character that IsLineStartForbidden reports may hang only when
      // nothing else has hung on this line yet.
      hang = IsHangingSpace(first) || (IsLineStartForbidden(first) && v_.hungOnLine == 0);
      if (!hang) {
        LineBreak(0);
        return TStep::Stop;
      }
    }
  }
  if (v_.pageStop && PageFull()) {
    // With noWait or autoScroll set the page scrolls instead of waiting. In both cases Stop makes
    // the character retry on a later step.
    if (v_.noWait || v_.autoScroll) {
      Scroll(FitScrollAmount());
    } else {
      v_.state = kTypingPageWait;
      if (v_.autoWait && OnAutoWait) OnAutoWait(true);
    }
    hang = false;
    return TStep::Stop;
  }
  return TStep::Done;
}

// Merges the drawn box into dirty_, with 2 pixels of margin on the right and bottom, clamped to
// the area.
void TMessageLayout::GrowDirty(int32_t x, int32_t y, const TTextExtent& extent) {
  dirty_.left = std::max(0, std::min(dirty_.left, x));
  dirty_.top = std::max(0, std::min(dirty_.top, y));
  dirty_.right = std::min(AreaWidth(), std::max(dirty_.right, SaturateToInt32(int64_t(x) + extent.x + 2)));
  dirty_.bottom = std::min(AreaHeight(), std::max(dirty_.bottom, SaturateToInt32(int64_t(y) + extent.y + 2)));
}

TMessageLayout::TStep TMessageLayout::DrawCharacter(std::string_view token) {
  // Past a line width limit: used + 1.5 * (w + pitch x) > limit, in whole numbers.
  bool pastLimit =
      v_.lineLimit > 0 && 2 * int64_t(v_.lineUsed) + 3 * (int64_t(v_.charW) + v_.pitchX) > 2 * int64_t(v_.lineLimit);
  // Characters past the limit, or drawn to an empty area, are consumed without drawing, which is
  // how lim cuts a line short.
  if (AreaEmpty() || pastLimit) {
    Consume(token.size());
    return TStep::Done;
  }
  // Text placed by "pc", "pr" and "rb" was measured when it was placed: it
  // wraps only when it really passes the edge, not by the wider estimate.
  int64_t exactWidth = -1;
  if (v_.insertedRead < v_.inserted.size())
    exactWidth = (token.size() == 2 ? int64_t(v_.charW) : int64_t(v_.charW / 2)) + v_.pitchX;
  bool hang = false;
  if (FitTests(token, token.size(), exactWidth, hang) == TStep::Stop) return TStep::Stop;
  if (hang) ++v_.hungOnLine;
  int32_t& along = PenAlong();
  // An opening bracket as the first character of a line is pulled back by lineStart, so it sits in
  // the indent.
  if (v_.charsOnLine == 0 && IsLineStartBracket(token)) along = std::max(0, along - v_.lineStart);

  TTextExtent extent;
  int32_t cellW = Horizontal() ? v_.charW : v_.charH;
  int32_t cellH = Horizontal() ? v_.charH : v_.charW;
  surface_.DrawText(v_.penX, v_.penY, token, cellW, cellH, uint32_t(v_.colour), v_.font, v_.vertical, extent);
  surface_.TouchId();
  GrowDirty(v_.penX, v_.penY, extent);
  ++v_.charsShown;
  ++v_.charsOnLine;
  v_.tallestOnLine = std::max(v_.tallestOnLine, v_.charH);
  // The pen advances by the drawn extent rather than charW, so each glyph moves it by its real
  // size.
  int32_t advance = SaturateToInt32(int64_t(Horizontal() ? extent.x : extent.y) + v_.pitchX);
  along = SaturateToInt32(int64_t(along) + advance);
  v_.lineUsed = SaturateToInt32(int64_t(v_.lineUsed) + advance);
  if (v_.autoWait && OnAutoWait) OnAutoWait(false);
  Consume(token.size());
  return TStep::Done;
}

TMessageLayout::TStep TMessageLayout::RunRuby(std::string_view token, const std::string& base,
                                              const std::string& ruby) {
  size_t tokenLength = token.size();
  // Ruby checks the limit by one charW, not by the 1.5-cell rule DrawCharacter uses.
  if (AreaEmpty() || (v_.lineLimit > 0 && int64_t(v_.lineUsed) + v_.charW > v_.lineLimit)) {
    Consume(tokenLength);
    return TStep::Done;
  }
  std::string_view first = std::string_view(base).substr(0, base.empty() ? 0 : SJISCharSize(base, 0));
  bool hang = false;
  if (FitTests(first, base.size(), -1, hang) == TStep::Stop) return TStep::Stop;

  // Widths are estimated at half a cell per byte. A 4-byte base at charW 32 and pitch 0 gives 64;
  // an 8-byte ruby at rubyW 12 gives (8 - 1) * 12 / 2 = 42, so centring is (64 - 42) / 2 = 11.
  int64_t baseWidth = int64_t(base.size()) * (int64_t(v_.charW) + v_.pitchX) / 2;
  int64_t rubyWidth = (int64_t(ruby.size()) - 1) * (int64_t(v_.rubyW) + v_.rubyPitchX) / 2;
  int64_t centring = (baseWidth - rubyWidth) / 2;
  // In horizontal text the ruby shifts along the line by centring plus rp's x offset, and across
  // it by rp's y; in vertical text the two offsets swap roles.
  int64_t rx = int64_t(v_.penX) + (Horizontal() ? v_.rubyOffsetX + centring : v_.rubyOffsetY);
  int64_t ry = int64_t(v_.penY) + (Horizontal() ? v_.rubyOffsetY : v_.rubyOffsetX + centring);
  // A rubyColour of -1 follows the current text colour.
  uint32_t colour = uint32_t(v_.rubyColour == -1 ? v_.colour : v_.rubyColour);
  int32_t cellW = Horizontal() ? v_.rubyW : v_.rubyH;
  int32_t cellH = Horizontal() ? v_.rubyH : v_.rubyW;
  for (size_t i = 0; i < ruby.size();) {
    size_t length = SJISCharSize(ruby, i);
    TTextExtent extent;
    int32_t x = SaturateToInt32(rx), y = SaturateToInt32(ry);
    surface_.DrawText(x, y, std::string_view(ruby).substr(i, length), cellW, cellH, colour, v_.rubyFont,
                      v_.vertical, extent);
    GrowDirty(x, y, extent);
    (Horizontal() ? rx : ry) += int64_t(Horizontal() ? extent.x : extent.y) + v_.rubyPitchX;
    i += length;
  }
  surface_.TouchId();
  // The rb token is consumed and its base queued, so the base types out next as ordinary
  // characters that wrap by their exact width.
  Consume(tokenLength);
  Queue(base);
  return TStep::Done;
}

void TMessageLayout::LineBreak(int32_t step) {
  // A positive step is used as given. Otherwise the step is the tallest character on this line, at
  // least charH, plus pitchY.
  int64_t lineStep = step > 0 ? step : int64_t(std::max(v_.tallestOnLine, v_.charH)) + v_.pitchY;
  if (Horizontal()) {
    v_.penX = v_.lineStart;
    v_.penY = SaturateToInt32(v_.penY + lineStep);
  } else {
    v_.penX = SaturateToInt32(v_.penX - lineStep);
    v_.penY = v_.lineStart;
  }
  v_.charsOnLine = v_.hungOnLine = v_.tallestOnLine = 0;
}

void TMessageLayout::Update(int32_t elapsedMs) {
  elapsedMs = std::max(elapsedMs, 0);
  // While idle, one unforced step is taken per update, and no time builds up.
  if (v_.state == kTypingIdle) {
    LayoutStep(false);
    return;
  }
  if (v_.state != kTyping) return;
  // A wait uses up this update's time without passing any leftover on to typing.
  if (v_.waitMs > 0) {
    v_.waitMs = std::max(v_.waitMs - elapsedMs, 0);
    return;
  }
  v_.timeAccumulator = SaturateToInt32(int64_t(v_.timeAccumulator) + elapsedMs);
  // Each EffectiveSpeed ms of built-up time pays for one step: 50 ms at speed 16 gives 3 steps
  // with 2 ms kept. At speed 0 the loop runs up to kStepsPerUpdate steps.
  for (int32_t i = 0; i < kStepsPerUpdate && EffectiveSpeed() <= v_.timeAccumulator; ++i) {
    v_.timeAccumulator -= EffectiveSpeed();
    LayoutStep(false);
    if (v_.state != kTyping) {
      // Leaving kTyping, at a page wait or at idle, drops the leftover time.
      v_.timeAccumulator = 0;
      break;
    }
  }
}

// Forces steps with waits off until idle or the step cap is reached. Page stops scroll instead of
// waiting, because FitTests sees noWait.
void TMessageLayout::ShowAll() {
  bool noWait = v_.noWait;
  v_.noWait = true;
  for (int32_t i = 0; i < kShowAllSteps && v_.state != kTypingIdle; ++i) LayoutStep(true);
  v_.noWait = noWait;
  v_.timeAccumulator = 0;
}

// Clears the surface, then replays pending up to readPosition with waits off and stops once it is
// drained. pendingEnd_ is then reset so later typing reads all of pending.
void TMessageLayout::RestorePage(std::string pending, size_t readPosition) {
  Clear();
  v_.pending = std::move(pending);
  pendingEnd_ = readPosition;
  bool noWait = v_.noWait;
  v_.noWait = true;
  // Every token takes at most a line break, a scroll and its own step.
  size_t budget = 3 * (v_.pending.size() + kShowAllSteps);
  for (size_t i = 0; i < budget; ++i)
    if (LayoutStep(true)) break;
  v_.noWait = noWait;
  pendingEnd_ = std::string::npos;
}

} // namespace vel
