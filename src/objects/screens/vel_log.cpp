/*
 * Shows the backlog: the entries of a TVelLogData store, listed over a snapshot of the game, with
 * styles, fonts, pictures and a scroll bar read from a layout file. Open reads the layout, and
 * Build runs only when ReadLayout reports true. It then sets the bar so that, with room,
 * defaultViewCount_ entries are listed, and calls BuildView. Update routes input to line clicks,
 * closing or Scroll, advances the parts, and rebuilds the lines whenever the bar's value differs
 * from builtValue_. Draw layers the snapshot, background, bar and text, then adds per-line bands,
 * borders, the hover fill and pictures; Close fades a replayed voice and drops the lines and
 * layout.
 */
#include "objects/screens/vel_log.h"

#include "base/data_access.h"
#include "base/number_text.h"
#include "base/sjis_text.h"
#include "base/split_text.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "imaging/draw/blend_kernels.h"
#include "imaging/draw/draw_list.h"
#include "objects/log_data.h"
#include "objects/messages/message_layout.h"
#include "objects/messages/message_voice.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace vel {

namespace {

constexpr std::string_view kLogLayout = "System\\Log\\Layout.dat";
constexpr std::string_view kLogFolder = "system\\log\\";
constexpr int32_t kListPriority = 100;
constexpr int32_t kBandPriority = 50;
constexpr int32_t kSpeakerPriority = 100;
constexpr int32_t kIconPriority = 110;
constexpr int32_t kMaxViewLines = 4096;
constexpr int32_t kPageStep = 5;
constexpr int32_t kMaxSpace = 4096;
constexpr int32_t kMaxFontSize = 1024;
constexpr int32_t kMaxAreaSide = 4096;
// Position, wait, speed and ruby-position tags never apply to the lines.
constexpr int32_t kAlwaysMasked = kTagMaskPosition | kTagMaskWait | kTagMaskSpeed | kTagMaskRubyPosition;

// Splits a layout value on commas; the callers trim each item, not this helper.
std::vector<std::string> Items(const std::string& text) { return SplitText(",", text, false, false, 0); }

// Drops every byte at or below the space (controls, tabs, line ends) from both ends; the unsigned
// cast keeps Shift-JIS bytes at or above 0x80 from counting as blanks.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return std::string(text);
}

// A picture file, tried as named and then with each picture extension.
bool LoadPicture(TARGB8888& picture, const std::string& name) {
  // Cleared first so a failed load never leaves an older picture behind; "none", "-" and an empty
  // name mean no picture.
  picture.Clear();
  if (name.empty() || name == "none" || name == "-") return false;
  // Example: "face" is tried as "face", "face.bmp", "face.jpg", then "face.png"; the first that
  // opens and decodes wins.
  for (const char* extension : {"", ".bmp", ".jpg", ".png"}) {
    const std::string file = name + extension;
    auto stream = OpenDataStreamLogged(file);
    if (stream && picture.LoadFromStream(stream.get(), file)) return true;
  }
  // Cleared again so that a stream which opened but failed to decode leaves no picture.
  picture.Clear();
  return false;
}

std::string Hex8(uint32_t value) {
  char text[9];
  // Eight upper-case hex digits plus the terminator fill the nine bytes; 0xFF0000 gives
  // "00FF0000".
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

// Every occurrence of `from` in `text` replaced, any letter case.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // Matches are found in lower-cased copies, but the text between them is copied from the
  // original, so its letter case survives outside the matches.
  const std::string lower = SJISLowerCase(text);
  const std::string key = SJISLowerCase(from);
  std::string result;
  size_t done = 0;
  // The search resumes after each match, so replacements never overlap and inserted text is never
  // searched again.
  for (size_t pos = 0; (pos = lower.find(key, pos)) != std::string::npos; pos += key.size()) {
    result.append(text.substr(done, pos - done));
    result.append(to);
    done = pos + key.size();
  }
  result.append(text.substr(done));
  return result;
}

} // namespace

TVelLog::TVelLog(const TVelLogData& data, TImageOwner owner)
    : data_(data), owner_(owner), lines_(owner), bar_(owner), background_(owner) {}

TVelLog::~TVelLog() = default;

void TVelLog::Build() {
  // An empty or missing value gives the defaults; otherwise each slot takes its item, and a slot
  // with no item or a non-number becomes 0, not its default: "msg.HitSize" set to "10,20" gives
  // {10,20,0,0}.
  const auto ints = [this](std::string_view name, std::initializer_list<int32_t> defaults) {
    std::vector<int32_t> values(defaults);
    const std::string text = LayoutValue(name);
    if (text.empty()) return values;
    const std::vector<std::string> items = Items(text);
    for (size_t i = 0; i < values.size(); ++i) values[i] = i < items.size() ? StrToIntDef(Trimmed(items[i]), 0) : 0;
    return values;
  };
  // Only "true", in any case and after trimming, turns a lock on.
  const auto flag = [this](std::string_view name) { return SJISSameText(Trimmed(LayoutValue(name)), "true"); };

  divideNameText_ = LayoutValue("DivideNameText");
  divideNameIndex_ = LayoutInt("DivideNameIndex", 0);
  divideNameFormat_ = LayoutValue("DivideNameFormat");
  // Held to at least 1; Open uses it to set the bar's starting value.
  defaultViewCount_ = std::max(LayoutInt("DefaultViewCount", 4), 1);
  beginMuteTime_ = LayoutInt("BeginMuteTime", 0);
  emptyText_ = LayoutValue("EmptyText");
  bgColour_ = static_cast<uint32_t>(LayoutInt("BGColor", 0));
  // Only the exact text "1" turns this on; "true" does not.
  wheelDownReturnGame_ = Trimmed(LayoutValue("WheelDownReturnGame")) == "1";
  const auto chara = ints("CharctorImagePosition", {0, 0});
  charaX_ = chara[0];
  charaY_ = chara[1];
  const auto icon = ints("VoiceIconImagePosition", {0, 0});
  iconX_ = icon[0];
  iconY_ = icon[1];
  borderColour_ = static_cast<uint32_t>(LayoutInt("BorderLineColor", 0));
  // Lock flags add to the tags that are always masked, and each lock covers the main text and its
  // ruby alike.
  tagMask_ = kAlwaysMasked;
  if (flag("LockColor")) tagMask_ |= kTagMaskColour | kTagMaskRubyColour;
  if (flag("LockSize")) tagMask_ |= kTagMaskSize | kTagMaskRubySize;
  if (flag("LockFontNo")) tagMask_ |= kTagMaskFont | kTagMaskRubyFont;
  if (flag("LockPitch")) tagMask_ |= kTagMaskPitch | kTagMaskRubyPitch;
  space_ = std::clamp(LayoutInt("msg.Space", 0), 0, kMaxSpace);

  const auto position = ints("msg.position", {0, 0});
  lines_.MoveTo(position[0], position[1], kListPriority, 0);
  const auto hit = ints("msg.HitSize", {0, 0, 600, 800});
  lines_.SetHitRect(hit[0], hit[1], hit[2], hit[3]);
  const auto area = ints("msg.TextSize", {0, 0, 600, 800});
  // The text surface is the area's size: a list taller or wider than any
  // screen is cut to kMaxAreaSide.
  const int32_t left = std::clamp(area[0], -kMaxAreaSide, kMaxAreaSide);
  const int32_t top = std::clamp(area[1], -kMaxAreaSide, kMaxAreaSide);
  // Right and bottom are held between their left or top edge and that edge plus kMaxAreaSide, so
  // the rect is never inverted: {100,0,10000,50} becomes {100,0,4196,50}, and a right of 50 with a
  // left of 100 gives zero width.
  const int32_t right = std::clamp(area[2], left, left + kMaxAreaSide);
  const int32_t bottom = std::clamp(area[3], top, top + kMaxAreaSide);
  // Through the layout: the window's own setter would fade the game's voice.
  lines_.Layout().SetTextRect({left, top, right, bottom});
  lines_.SetSelectColour(static_cast<uint32_t>(LayoutInt("msg.SelectColor", static_cast<int32_t>(0x88FFFFFF))));

  TMessageLayoutValues& v = lines_.Layout().Values();
  const auto pitch = ints("Font.Pitch", {0, 0});
  const auto size = ints("Font.Size", {24, 24});
  v.pitchX = v.prevPitchX = pitch[0];
  v.pitchY = v.prevPitchY = pitch[1];
  // Sizes are held to 1..kMaxFontSize; pitches and offsets are taken as written, negatives
  // included.
  v.charW = v.prevCharW = std::clamp(size[0], 1, kMaxFontSize);
  v.charH = v.prevCharH = std::clamp(size[1], 1, kMaxFontSize);
  v.font = v.prevFont = LayoutInt("Font.FontNo", 0);
  v.lineStart = LayoutInt("Font.ReturnSpace", 0);
  const auto rubyPosition = ints("Ruby.Position", {0, 0});
  const auto rubyPitch = ints("Ruby.Pitch", {0, 0});
  const auto rubySize = ints("Ruby.Size", {24, 24});
  v.rubyOffsetX = rubyPosition[0];
  v.rubyOffsetY = rubyPosition[1];
  v.rubyPitchX = rubyPitch[0];
  v.rubyPitchY = rubyPitch[1];
  v.rubyW = std::clamp(rubySize[0], 1, kMaxFontSize);
  v.rubyH = std::clamp(rubySize[1], 1, kMaxFontSize);
  v.rubyFont = LayoutInt("Ruby.FontNo", 0);
  lines_.SetTagMask(tagMask_);

  // Every style slot is reread, so a slot the new layout leaves out is reset to defaults rather
  // than kept.
  for (int32_t i = 0; i < kStyleCount; ++i) ReadStyle(i);
  LoadPicture(voiceIcon_, LayoutValue("VoiceIconImage"));

  const std::string bgImage = Trimmed(LayoutValue("BGImage"));
  background_.LoadFile(bgImage == "none" ? std::string() : bgImage);

  const std::string thumb = Trimmed(LayoutValue("scrollbar.button.filename"));
  const std::string barFile = Trimmed(LayoutValue("scrollbar.bar.filename"));
  // Any scrollbar.type other than Vertical gives a horizontal bar.
  const int32_t orientation = LayoutInt("scrollbar.type", 0) == TImageScrollBar::Vertical ? TImageScrollBar::Vertical
                                                                                          : TImageScrollBar::Horizontal;
  // Reset first, so a layout without both bar pictures keeps no bar from an earlier layout; its
  // position is still set.
  bar_.Reset();
  if (!thumb.empty() && thumb != "-" && !barFile.empty() && barFile != "-") bar_.LoadFiles(thumb, barFile, orientation);
  const auto barPosition = ints("ScrollBar.Position", {0, 0, 0});
  bar_.SetPosition(barPosition[0], barPosition[1], barPosition[2]);
  if (owner_.sound) {
    bar_.SetSoundChannel(owner_.effectChannels - 1);
    background_.SetSoundChannel(owner_.effectChannels - 1);
  }
}

void TVelLog::ReadStyle(int32_t index) {
  // Defaults are no band, Colour and Third -1, no picture and no names; a missing "no[i]" value
  // leaves them so.
  TSpeakerStyle& style = styles_[static_cast<size_t>(index)];
  style.Band = 0;
  style.Colour = style.Third = -1;
  style.Image.Clear();
  style.Names.clear();
  const std::string text = LayoutValue("no[" + std::to_string(index) + "]");
  if (text.empty()) return;
  const std::vector<std::string> items = Items(text);
  const auto number = [&](size_t i, int32_t defaultValue) {
    return i < items.size() ? StrToIntDef(Trimmed(items[i]), defaultValue) : defaultValue;
  };
  // Items in order: band, colour, third, a picture file under system\log\, then speaker names.
  // Example: "0,255,-1,face.png,Guide" gives Band 0, Colour 255, Third -1, picture
  // system\log\face.png and the name Guide.
  style.Band = static_cast<uint32_t>(number(0, 0));
  style.Colour = number(1, -1);
  style.Third = number(2, -1);
  if (items.size() > 3) {
    const std::string image = Trimmed(items[3]);
    if (!image.empty() && image != "none") LoadPicture(style.Image, std::string(kLogFolder) + image);
  }
  for (size_t i = 4; i < items.size(); ++i) style.Names.push_back(Trimmed(items[i]));
}

// The first style by index whose names hold the speaker (case-insensitive) or "*" wins, so a "*"
// in an earlier style shadows later matches; with no match, the last slot is used.
const TVelLog::TSpeakerStyle& TVelLog::StyleOf(std::string_view name) const {
  for (const TSpeakerStyle& style : styles_)
    for (const std::string& candidate : style.Names)
      if (candidate == "*" || SJISSameText(candidate, name)) return style;
  return styles_.back();
}

std::string TVelLog::Heading(std::string_view name, const TSpeakerStyle& style) const {
  std::string item(name);
  // With a divider, the name is split on it and the part at divideNameIndex_ is kept: divider "/",
  // index 1 and "a/b" give "b", and an index outside the parts gives nothing. Without a divider,
  // only index 0 keeps the whole name.
  if (!divideNameText_.empty()) {
    const std::vector<std::string> parts = SplitText(divideNameText_, name, false, false, 0);
    item = divideNameIndex_ >= 0 && static_cast<size_t>(divideNameIndex_) < parts.size()
               ? parts[static_cast<size_t>(divideNameIndex_)]
               : std::string();
  } else if (divideNameIndex_ != 0) {
    item.clear();
  }
  // An empty name or part gives no heading at all, not an empty format.
  if (item.empty()) return {};
  const std::string heading = ReplaceAll(divideNameFormat_, "%%%name", item);
  // The style's colour goes in as "$" plus eight hex digits; Colour -1 gives "$FFFFFFFF".
  return ReplaceAll(heading, "%%%actcolor", "$" + Hex8(static_cast<uint32_t>(style.Colour)));
}

void TVelLog::BuildView() {
  lines_.ClearLines();
  // Line indices change with the rebuild, so the hovered line is dropped.
  hover_ = -1;
  const int32_t count = data_.Count();
  // The bar's maximum is at least 1 even for one entry: the value shown is
  // held to the entries there are.
  const int32_t value = std::clamp(bar_.Value(), 0, std::max(count - 1, 0));
  // The raw value is kept, not the clamped one, so Update rebuilds only when the bar itself moves.
  builtValue_ = bar_.Value();
  // An empty store shows only emptyText_ in the first style's colours, with entry -1, so no
  // picture or voice is tied to it.
  if (count == 0) {
    firstEntry_ = -1;
    const TSpeakerStyle& style = styles_.front();
    lines_.AddLine(emptyText_, {style.Colour, style.Third, style.Band}, -1, {}, space_);
    return;
  }
  // Example: 10 entries with the bar at 6 give firstEntry_ 3 and list entries 3, 2, 1 and 0; the
  // bar at its maximum of 9 gives firstEntry_ 0 and one line.
  firstEntry_ = count - 1 - value;
  int32_t shown = 0;
  // The list stops after entry 0, at kMaxViewLines lines, or once the text surface has no room,
  // whichever comes first.
  for (int32_t n = firstEntry_; n >= 0 && shown < kMaxViewLines && lines_.HasRoom(); --n, ++shown) {
    const TLogEntry& entry = data_.Entry(n);
    const TSpeakerStyle& style = StyleOf(entry.Name);
    lines_.AddLine(Heading(entry.Name, style) + entry.Text, {style.Colour, style.Third, style.Band}, n, entry.Voice,
                   space_);
  }
}

void TVelLog::Open(std::string_view scriptLayout, const TARGB8888& display) {
  // When ReadLayout does not report true, the last Build's settings stay.
  if (ReadLayout(scriptLayout, kLogLayout)) Build();
  const int32_t count = data_.Count();
  // The maximum is count - 1 but never below 1, and the start leaves defaultViewCount_ entries: 10
  // entries and a view count of 4 give a maximum of 9 and a value of 6.
  bar_.SetMax(std::max(count - 1, 1));
  bar_.SetValue(std::max(bar_.Max() + 1 - defaultViewCount_, 0));
  bar_.Layout();
  bar_.Show();
  bar_.Thumb().SetMotionByName("*Enable", true);
  bar_.BarImage().SetMotionByName("*Enable", true);
  background_.Appear();
  background_.SetMotionByName("*Enable", true);
  TakeSnapshot(display, bgColour_);
  lines_.Appear();
  lines_.Show();
  BuildView();
  // Update handles no input until mute_.Update reports true, counting from beginMuteTime_.
  mute_.Set(beginMuteTime_);
  replayed_ = false;
  closing_ = false;
  open_ = true;
}

void TVelLog::Scroll(const TLogInput& input) {
  // Down, End and PageDown are moves down: at the bar's maximum with WheelDownReturnGame on, they
  // close the log instead of scrolling.
  const bool down = input.Key == TLogInput::Scroll::Down || input.Key == TLogInput::Scroll::End ||
                    input.Key == TLogInput::Scroll::PageDown;
  if (down && wheelDownReturnGame_ && bar_.Value() >= bar_.Max()) {
    closing_ = true;
    return;
  }
  const int32_t value = bar_.Value();
  switch (input.Key) {
  case TLogInput::Scroll::None: return;
  case TLogInput::Scroll::Up: bar_.ChangeValue(value - 1); return;
  case TLogInput::Scroll::Down: bar_.ChangeValue(value + 1); return;
  case TLogInput::Scroll::Home: bar_.ChangeValue(0); return;
  // An empty store asks for -1: the bar holds it at 0.
  case TLogInput::Scroll::End: bar_.ChangeValue(data_.Count() - 1); return;
  case TLogInput::Scroll::PageUp: bar_.ChangeValue(value - kPageStep); return;
  case TLogInput::Scroll::PageDown: bar_.ChangeValue(value + kPageStep); return;
  }
}

void TVelLog::PlaySelected() {
  // Every selected line is deselected whether or not it can play, so a click leaves no selection
  // behind.
  for (TMessageSelect::TLine& line : lines_.Lines()) {
    if (!line.Selected) continue;
    line.Selected = false;
    // Skips lines without a voice or entry, and skips all lines when there is no voice output or
    // no voice channel.
    if (line.Voice.empty() || line.Entry < 0 || !owner_.voice || VoiceChannel() < 0) continue;
    const TLogEntry& entry = data_.Entry(line.Entry);
    const size_t group = static_cast<size_t>(GetSpeakerVoiceIndex(entry.Name));
    // The speaker's voice volume, silent while the speaker is muted, scaled
    // by the volume the line was spoken at.
    const int32_t actor = SystemConfig.ActorMute[group] != 0 ? 0 : std::clamp(SystemConfig.ActorVolume[group], 0, 255);
    TVoicePlay voice;
    voice.file = line.Voice;
    // Example: actor volume 200 and line volume 255 give 200; actor volume 255 and line volume 128
    // give 128; a muted speaker gives 0.
    voice.volume = actor * std::clamp(entry.VoiceVolume, 0, 255) / 255;
    voice.seek = entry.VoiceSeek;
    voice.skipSilence = entry.VoiceSkipSilence;
    voice.agcLevel = entry.VoiceAGCLevel;
    // The channel is stopped before each play, so only the last playable selected line is heard.
    owner_.voice->Stop(VoiceChannel());
    owner_.voice->Play(VoiceChannel(), voice);
    // Tells Close to fade this channel out.
    replayed_ = true;
  }
}

int32_t TVelLog::Update(int32_t elapsedMs, const TLogInput& input) {
  if (!open_) return kClose;
  // Input is handled only after the mute time and while no close is pending; the parts below
  // update on every call, so their motions keep running.
  if (mute_.Update(elapsedMs) && !closing_) {
    if (input.Moved) {
      hover_ = lines_.LineAt(input.X, input.Y);
      // HeldButton is passed while the left button is down, so the bar can drag its thumb.
      bar_.MouseMove(input.Held ? TImageScrollBar::HeldButton : 0, input.X, input.Y);
    }
    if (input.Button == TScreenInput::kLeftButton) {
      const int32_t line = lines_.LineAt(input.X, input.Y);
      // A click off the lines selects nothing but still reaches the bar.
      if (line >= 0) {
        TMessageSelect::TLine& picked = lines_.Lines()[static_cast<size_t>(line)];
        // Toggled on here and cleared at once by PlaySelected, so each click on a voiced line
        // replays it.
        picked.Selected = !picked.Selected;
      }
      PlaySelected();
      bar_.MouseButton(input.Button, input.X, input.Y);
    } else if (input.Button == TScreenInput::kRightButton || input.Cancel) {
      closing_ = true;
    } else {
      Scroll(input);
    }
  }
  background_.Update(0, elapsedMs);
  lines_.Update(0, elapsedMs);
  bar_.Update(0, elapsedMs);
  if (closing_) return kClose;
  // The rebuild follows the parts' updates, so a bar change made in this call shows at once; the
  // hover is looked up again because BuildView clears it.
  if (bar_.Value() != builtValue_) {
    BuildView();
    if (input.Moved) hover_ = lines_.LineAt(input.X, input.Y);
  }
  return kStay;
}

void TVelLog::DrawPicture(TARGB8888CellDraw& target, const TARGB8888& picture, int32_t x, int32_t y,
                          int32_t priority) const {
  if (picture.Empty()) return;
  target.AddDraw(x, y, 0, 0, picture.GetWidth(), picture.GetHeight(), priority, 0, &picture, 0, 255, 0, 0xFFFFFF,
                 bmNormal);
}

void TVelLog::Draw(TARGB8888CellDraw& target) {
  DrawSnapshot(target);
  background_.Draw(&target, -1, 0, 0);
  bar_.Draw(&target, -1, 0, 0);
  lines_.Draw(&target, -1, 0, 0);
  // Fills span the text area's width from the list's first screen column.
  const TLayoutRect& area = lines_.TextRect();
  const int32_t left = lines_.ScreenX(0);
  const int32_t right = left + (area.right - area.left);
  const std::vector<TMessageSelect::TLine>& lines = lines_.Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const TMessageSelect::TLine& line = lines[i];
    const int32_t top = lines_.ScreenY(line.Top);
    const int32_t bottom = lines_.ScreenY(line.Bottom);
    // Per line: the band colour, then a one-pixel border along its bottom, then the hover fill,
    // all at kBandPriority.
    if (line.Band != 0) target.AddFill(left, top, right, bottom, kBandPriority, 0, line.Band, bmNormal);
    if (borderColour_ != 0) target.AddFill(left, bottom - 1, right, bottom, kBandPriority, 0, borderColour_, bmNormal);
    if (static_cast<int32_t>(i) == hover_)
      target.AddFill(left, top, right, bottom, kBandPriority, 0, lines_.SelectColour(), bmNormal);
    // The speaker picture comes from the entry's style and sits at CharctorImagePosition relative
    // to the list and the line's top; the empty-store line gets none.
    if (line.Entry >= 0) {
      const TSpeakerStyle& style = StyleOf(data_.GetName(line.Entry));
      DrawPicture(target, style.Image, charaX_ + lines_.X(), charaY_ + lines_.Y() + line.Top, kSpeakerPriority);
    }
    if (!line.Voice.empty())
      DrawPicture(target, voiceIcon_, iconX_ + lines_.X(), iconY_ + lines_.Y() + line.Top, kIconPriority);
  }
}

void TVelLog::Close() {
  // A voice is faded only while the log is open and only if this opening replayed one; otherwise
  // the channel is left alone.
  if (open_ && replayed_ && owner_.voice && VoiceChannel() >= 0) owner_.voice->FadeOut(VoiceChannel(), kCloseFadeMs);
  replayed_ = false;
  closing_ = false;
  snapshot_.Clear();
  lines_.ClearLines();
  ForgetLayout();
  open_ = false;
}

} // namespace vel
