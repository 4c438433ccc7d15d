/*
 * Holds the state behind the configuration dialog and writes each control's change straight into
 * SystemConfig. Create reads the game's data files once to decide which tabs, voice rows and reset
 * buttons exist. Open loads every control from the settings and keeps them as config.txt text, so
 * Close(false) can read them back, and Close then calls ApplyConfig on either path. Combo indexes
 * and slider positions from 0 to SliderMax come from the settings through fixed tables, and each
 * write goes the other way with rounding. Tick drives a clock that PreviewText turns into the
 * message-speed preview, and the report is built only once the information tab shows.
 */
#include "shell/vel_config.h"

#include "base/data_access.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/name_value_list.h"
#include "base/number_text.h"
#include "base/settings_files.h"
#include "base/sjis_text.h"
#include "base/split_text.h"
#include "base/stream.h"
#include "platform/sjis.h"
#include "shell/config_apply.h"
#include "shell/system_report.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kMegabytes10 = 10 * 1024 * 1024;
constexpr int32_t kPreviewLength = 15;
constexpr int64_t kBlinkPeriodMs = 500;
constexpr int64_t kBlinkOnMs = 250;

// a / b rounded to the nearest integer, halves to even (b > 0).
int64_t Nearest(int64_t a, int64_t b) {
  // Truncating division rounds towards zero, so a negative remainder is moved into 0..b-1 and the
  // quotient lowered: -7/2 gives q -3, r -1, then r 1, q -4.
  int64_t q = a / b;
  int64_t r = a % b;
  if (r < 0) {
    r += b;
    --q;
  }
  // Rounds up past a half, or at exactly a half when q is odd: 5/2 is q 2, r 1 and stays 2; 7/2 is
  // q 3, r 1 and becomes 4.
  if (2 * r > b || (2 * r == b && (q & 1) != 0)) ++q;
  return q;
}

// Brings an out-of-range setting to the nearest item, so an FPSLimit index of 5 shows as item 3.
int32_t ClampIndex(int64_t index, size_t count) {
  return static_cast<int32_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(count) - 1));
}

// How a slider maps to its setting: value = position x range / Max (truncated
// or to the nearest), and the read-out in percent of 255 or in milliseconds.
struct TSliderRule {
  // The SystemConfig field the slider edits, reached through a member pointer.
  int32_t TSystemData::*field;
  // The field's value at position SliderMax; for AutoPlayClickTime, 5000 makes each of the 10
  // steps 500 ms.
  int32_t range;
  // Whether a write rounds with Nearest or truncates.
  bool nearest;
  // Whether the read-out is a percentage of 255 or the raw value in milliseconds.
  bool percent;
};

// Indexed by TSlider, so the entries must stay in that enum's order.
constexpr std::array<TSliderRule, static_cast<size_t>(TVelConfig::TSlider::Count)> kSliderRules{{
    {&TSystemData::BGMVolume, 255, false, true},
    {&TSystemData::VOICEVolume, 255, false, true},
    {&TSystemData::SEVolume, 255, false, true},
    {&TSystemData::MessageSpeed, 100, true, false},
    {&TSystemData::MessageAlpha, 255, false, true},
    {&TSystemData::AutoPlayWaitTime, 200, true, false},
    {&TSystemData::AutoPlayClickTime, 5000, true, false},
}};

const TSliderRule& Rule(TVelConfig::TSlider slider) { return kSliderRules[static_cast<size_t>(slider)]; }

// The slider position nearest to a setting's value.
int PositionOf(int32_t value, int32_t range) {
  // value x SliderMax / range to the nearest step: a BGM volume of 128 gives 1280/255, about 5.02,
  // so position 5. The clamp keeps values beyond range within 0..SliderMax.
  return static_cast<int>(std::clamp<int64_t>(Nearest(int64_t{value} * TVelConfig::SliderMax, range), 0,
                                              TVelConfig::SliderMax));
}

std::vector<std::string> SjisList(std::initializer_list<std::string_view> items) {
  std::vector<std::string> out;
  for (std::string_view item : items) out.push_back(Sjis(item));
  return out;
}

// Compared in lower case, so "Enable" and "ENABLE" also count as on.
bool SwitchedOn(const TNameValueList& lines, std::string_view key) { return SJISLowerCase(lines.Value(key)) == "enable"; }

// Strips every byte at or below a space from both ends, control characters included.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return std::string(text);
}

} // namespace

const std::vector<std::string>& TVelConfig::BoxItems(TBox box) {
  // Built once on first use and ordered by TBox. An item's position is the index WriteBox stores,
  // so FPS item 2 means 60.
  static const std::array<std::vector<std::string>, static_cast<size_t>(TBox::Count)> items{
      SjisList({"なし", "10 M", "20 M", "30 M", "40 M"}),
      SjisList({"ウインドウモード", "フルスクリーン"}),
      SjisList({"ハイカラー", "フルカラー"}),
      SjisList({"使用しない", "使用する"}),
      SjisList({"20 FPS", "40 FPS", "60 FPS", "80 FPS"}),
      SjisList({"速度優先", "標準", "画質優先"}),
      SjisList({"使用しない", "Socks 4", "Socks 4A", "Socks 5"}),
  };
  return items[static_cast<size_t>(box)];
}

void TVelConfig::Create() {
  tab_ = TabSystem;
  // The reset buttons show only when the shipped config.txt opens; the stream itself is dropped at
  // once.
  resetShown_ = OpenDataStreamLogged("System\\etc\\config.txt") != nullptr;
  if (const auto fonts = OpenDataStreamLogged("System\\Font\\fontdata.dat")) {
    TNameValueList lines;
    lines.LoadFromStream(fonts.get());
    // The font tab shows only when fontdata.dat opens and its "show" key is on; otherwise it keeps
    // its initial hidden state.
    tabShown_[TabFont] = SwitchedOn(lines, "show");
  }
  ReadVoiceRows();
  ReadTcpLayout();
}

void TVelConfig::ReadVoiceRows() {
  voiceRows_.clear();
  const auto stream = OpenDataStreamLogged("System\\Voice\\VoiceData.dat");
  if (!stream) return;
  TNameValueList lines;
  lines.LoadFromStream(stream.get());
  tabShown_[TabVoice] = SwitchedOn(lines, "show");
  // Keys gui[0] to gui[31] each give an actor, a caption and a text split on commas. A row is kept
  // only with a caption and an actor in range, so row indexes need not match key numbers.
  for (int i = 0; i < VoiceRowCount; ++i) {
    const std::vector<std::string> fields =
        SplitText(",", lines.Value("gui[" + std::to_string(i) + "]"), false, false, 3);
    TVoiceRow row;
    row.actor = StrToIntDef(Trimmed(fields[0]), 0);
    row.caption = fields[1];
    // A row edits one of the actors' volumes: any other number has no setting.
    if (row.caption.empty() || row.actor < 0 || row.actor >= kActorCount) continue;
    row.text = fields[2];
    for (size_t f = 3; f < fields.size() && row.images.size() < 2; ++f)
      if (!Trimmed(fields[f]).empty()) row.images.push_back("system\\voice\\" + Trimmed(fields[f]));
    voiceRows_.push_back(std::move(row));
  }
  // One slider position per kept row; LoadControls fills them in.
  voicePositions_.assign(voiceRows_.size(), 0);
}

void TVelConfig::ReadTcpLayout() {
  const auto stream = OpenDataStreamLogged("system\\TCP\\Layout.dat", TDataUse::Data, TWholeFileKind::Settings);
  if (!stream) return;
  TNameValueList lines;
  lines.LoadFromStream(stream.get());
  tabShown_[TabTcp] = SwitchedOn(lines, "show");
  tcpLayoutEnabled_ = SwitchedOn(lines, "enable");
}

bool TVelConfig::TabShown(int tab) const { return tab >= 0 && tab < TabCount && tabShown_[static_cast<size_t>(tab)]; }

void TVelConfig::SelectTab(int tab) {
  if (TabShown(tab)) tab_ = tab;
}

// The network fields are editable only when the layout file enables them and a socks type other
// than index 0 is chosen.
bool TVelConfig::TcpEnabled() const { return tcpLayoutEnabled_ && SystemConfig.TCPSockType != 0; }

void TVelConfig::Open() {
  LoadControls();
  TMemoryStream kept;
  // The snapshot holds the settings as WriteConfig serialises them, so a cancel brings back
  // exactly what ReadConfig reads and nothing else.
  WriteConfig(SystemConfig, &kept);
  snapshot_.assign(reinterpret_cast<const char*>(kept.Memory()), static_cast<size_t>(kept.Size()));
  // The speed preview starts again from an empty line each time the dialog opens.
  clock_ = 0;
}

void TVelConfig::Close(bool ok) {
  if (!ok) {
    // Only the keys of config.txt go back: the game's own settings, the font
    // and actor lists and the run-time flags are left as they are now.
    TMemoryStream kept(snapshot_.data(), snapshot_.size());
    ReadConfig(SystemConfig, &kept);
  }
  // Runs on OK and on cancel alike, so live changes that a cancel undid are also applied again.
  apply_.ApplyConfig();
}

void TVelConfig::LoadControls() {
  const TSystemData& c = SystemConfig;
  // Each box gets its index through ClampIndex, so an out-of-range setting shows as the nearest
  // item.
  const auto set = [this](TBox box, int64_t index) {
    boxes_[static_cast<size_t>(box)] = ClampIndex(index, BoxItems(box).size());
  };
  set(TBox::CacheSize, c.CacheSize / kMegabytes10);
  set(TBox::FullScreen, c.FullScreen);
  set(TBox::ColorMode, c.ColorMode);
  set(TBox::Interlace, c.Interlace);
  set(TBox::FPSLimit, (int64_t{c.FPSLimit} - 20) / 20);
  set(TBox::FontAA, c.Font[0].AA);
  set(TBox::SockType, c.TCPSockType);
  // Each slider takes the position nearest its field: MessageSpeed 35 with range 100 gives 350/100
  // = 3.5, a half with odd quotient 3, so position 4.
  for (size_t s = 0; s < sliders_.size(); ++s)
    sliders_[s] = PositionOf(c.*kSliderRules[s].field, kSliderRules[s].range);
  // Kept the same length as voiceRows_, so VoicePosition and MoveVoice can index by row.
  voicePositions_.resize(voiceRows_.size());
  for (size_t row = 0; row < voiceRows_.size(); ++row)
    voicePositions_[row] = PositionOf(c.ActorVolume[static_cast<size_t>(voiceRows_[row].actor)], 255);
  SyncFontName();
}

void TVelConfig::ChooseBox(TBox box, int index) {
  // The index is clamped before WriteBox turns it into a setting.
  boxes_[static_cast<size_t>(box)] = ClampIndex(index, BoxItems(box).size());
  WriteBox(box);
}

void TVelConfig::WriteBox(TBox box) {
  TSystemData& c = SystemConfig;
  const int index = BoxIndex(box);
  switch (box) {
  // Index 2 stores 20 MB.
  case TBox::CacheSize: c.CacheSize = index * kMegabytes10; break;
  case TBox::FullScreen: c.FullScreen = index; break;
  case TBox::ColorMode: c.ColorMode = index; break;
  case TBox::Interlace: c.Interlace = index; break;
  // The inverse of LoadControls' (FPSLimit - 20) / 20, so index 2 stores 60.
  case TBox::FPSLimit: c.FPSLimit = index * 20 + 20; break;
  case TBox::FontAA:
    c.Font[0].AA = index;
    // Anti-aliasing changes how fonts render, so the fonts are applied again and the font controls
    // re-read.
    FontChanged();
    break;
  case TBox::SockType: c.TCPSockType = index; break;
  case TBox::Count: break;
  }
}

void TVelConfig::MoveSlider(TSlider slider, int position) {
  sliders_[static_cast<size_t>(slider)] = std::clamp(position, 0, SliderMax);
  WriteSlider(slider);
}

void TVelConfig::WriteSlider(TSlider slider) {
  const TSliderRule& rule = Rule(slider);
  const int64_t scaled = int64_t{SliderPosition(slider)} * rule.range;
  // position x range / SliderMax: AutoClick at position 3 stores 1500 ms, and a volume at position
  // 5 stores 1275/10 truncated to 127.
  SystemConfig.*rule.field = static_cast<int32_t>(rule.nearest ? Nearest(scaled, SliderMax) : scaled / SliderMax);
  switch (slider) {
  case TSlider::BGM:
  case TSlider::Voice:
  case TSlider::SE: apply_.ApplyVolume(); break;
  case TSlider::MessageAlpha: apply_.ApplyMessageAlpha(); break;
  // The remaining sliders change the preview's timing, so its clock restarts.
  default: clock_ = 0; break;
  }
}

std::string TVelConfig::SliderText(TSlider slider) const {
  const TSliderRule& rule = Rule(slider);
  const int32_t value = SystemConfig.*rule.field;
  // Percentage of 255 to the nearest: 127 gives 12700/255, about 49.8, shown as "50 ％".
  if (rule.percent) return std::to_string(Nearest(int64_t{value} * 100, 255)) + Sjis(" ％");
  return std::to_string(value) + Sjis(" ミリ秒");
}

bool TVelConfig::VoiceMuted(size_t row) const {
  // row must index voiceRows_.
  return SystemConfig.ActorMute[static_cast<size_t>(voiceRows_[row].actor)] != 0;
}

void TVelConfig::MoveVoice(size_t row, int position) {
  if (row >= voiceRows_.size()) return;
  voicePositions_[row] = std::clamp(position, 0, SliderMax);
  // position x 255 / SliderMax to the nearest: position 5 gives 127.5, a half with odd quotient
  // 127, so 128.
  SystemConfig.ActorVolume[static_cast<size_t>(voiceRows_[row].actor)] =
      static_cast<int32_t>(Nearest(int64_t{voicePositions_[row]} * 255, SliderMax));
}

void TVelConfig::MuteVoice(size_t row, bool muted) {
  if (row >= voiceRows_.size()) return;
  SystemConfig.ActorMute[static_cast<size_t>(voiceRows_[row].actor)] = muted ? 1 : 0;
}

const std::vector<TFontChoice>& TVelConfig::FontNames() const { return SystemConfig.FontChoices[0]; }

void TVelConfig::ChooseFontName(int index) {
  const auto& names = FontNames();
  // Out-of-range indexes, such as -1 from a combo with no selection, change nothing.
  if (index < 0 || static_cast<size_t>(index) >= names.size()) return;
  SystemConfig.Font[0].Name = names[static_cast<size_t>(index)].name;
  FontChanged();
}

void TVelConfig::SetFontStyle(int32_t bit, bool on) {
  int32_t& style = SystemConfig.Font[0].Style;
  // Sets or clears only the given bits and leaves the others as they were.
  style = on ? (style | bit) : (style & ~bit);
  FontChanged();
}

void TVelConfig::ChooseStyleColour(uint32_t rgb) {
  // Only the low 24 bits are kept, so any alpha byte passed in is dropped.
  SystemConfig.Font[0].StyleColor = static_cast<int32_t>(rgb & 0xFFFFFF);
  FontChanged();
}

void TVelConfig::FontChanged() {
  // Fonts are applied first; the AA box and the name choice are then read back from slot 0.
  apply_.ApplyFonts();
  boxes_[static_cast<size_t>(TBox::FontAA)] = ClampIndex(SystemConfig.Font[0].AA, BoxItems(TBox::FontAA).size());
  SyncFontName();
}

// The last choice equal to the slot's name wins; with none the selection stays.
void TVelConfig::SyncFontName() {
  const auto& names = FontNames();
  // fontNameIndex_ starts at -1 and stays there until some name matches.
  for (size_t i = 0; i < names.size(); ++i)
    if (SJISSameText(names[i].name, SystemConfig.Font[0].Name)) fontNameIndex_ = static_cast<int>(i);
}

void TVelConfig::DrawFontPreview(TARGB8888& picture, int32_t width, int32_t height) const {
  // The picture is sized even when a side is 0 or negative, then left unpainted.
  picture.SetSize(width, height);
  if (width <= 0 || height <= 0) return;
  picture.FillRect(0, 0, width, height, 0xFF888888);
  TARGB8888 text;
  text.SetSize(width, height);
  // The text layer starts fully transparent, so only the glyphs bring alpha into the blend.
  text.FillRect(0, 0, width, height, 0x00888888);
  // The sample is two-byte characters only, so its Shift-JIS bytes halve into them.
  const std::string& sample = Sjis("０１あい亜永翳麒―「」");
  const int32_t count = static_cast<int32_t>(sample.size() / 2);
  for (int32_t i = 0; i < count; ++i) {
    // Greys ramp from 0 for the first glyph to 255 for the last: with the 11 characters here, the
    // sixth (i 5) gets 5 x 255 / 10 = 127.
    const int32_t grey = count > 1 ? i * 255 / (count - 1) : 255;
    TTextExtent extent;
    // Each glyph sits in its own PreviewCell-wide cell, 10 pixels in from the left and centred
    // vertically.
    text.DrawText(10 + PreviewCell * i, (height - PreviewCell) / 2, std::string_view(sample).substr(size_t(i) * 2, 2),
                  PreviewCell, PreviewCell, MakeARGB(255, grey, grey, grey), 0, false, extent);
  }
  // The text layer is blended onto the opaque grey picture.
  text.DrawBlend(&picture, 0, 0, 0, 0, width, height, 0, 0xFFFFFF, 255, 2, 0, height);
  TPixelStore& store = *picture.Store();
  // A one-pixel black frame goes on last, over the blended text, on all four edges.
  for (int32_t x = 0; x < width; ++x) store.Row(0)[x] = store.Row(height - 1)[x] = 0xFF000000;
  for (int32_t y = 0; y < height; ++y) store.Row(y)[0] = store.Row(y)[width - 1] = 0xFF000000;
}

std::string TVelConfig::Text(TText field) const {
  const TSystemData& c = SystemConfig;
  switch (field) {
  case TText::ProxyHost: return c.TCPProxyHost;
  // The port is shown as decimal digits.
  case TText::ProxyPort: return std::to_string(c.TCPProxyPort);
  case TText::UserName: return c.TCPUserName;
  case TText::PassWord: return c.TCPPassWord;
  case TText::Count: break;
  }
  return {};
}

void TVelConfig::SetText(TText field, std::string_view text) {
  TSystemData& c = SystemConfig;
  switch (field) {
  // Every text is trimmed before it is stored; a port that does not parse becomes 0.
  case TText::ProxyHost: c.TCPProxyHost = Trimmed(text); break;
  case TText::ProxyPort: c.TCPProxyPort = StrToIntDef(Trimmed(text), 0); break;
  case TText::UserName: c.TCPUserName = Trimmed(text); break;
  case TText::PassWord: c.TCPPassWord = Trimmed(text); break;
  case TText::Count: break;
  }
}

void TVelConfig::Reset(TReset group) {
  // Only answer 1 goes on; any other answer leaves every setting as it is.
  if (AskYesNo("%%%app", MessageText("CONFIGRESET_Text"), MessageText("CONFIGRESET_Yes"),
               MessageText("CONFIGRESET_No")) != 1)
    return;
  TSystemData& c = SystemConfig;
  const TSystemData& d = DefaultConfig;
  // The defaults themselves are written (not their nearest slider positions),
  // so a reset gives exactly the shipped settings.
  switch (group) {
  case TReset::System:
    c.FullScreen = d.FullScreen;
    c.ColorMode = d.ColorMode;
    c.Interlace = d.Interlace;
    c.FPSLimit = d.FPSLimit;
    c.CacheSize = d.CacheSize;
    break;
  case TReset::Volume:
    c.BGMVolume = d.BGMVolume;
    c.VOICEVolume = d.VOICEVolume;
    c.SEVolume = d.SEVolume;
    // Volumes are applied at once; the System, Voice and Tcp groups wait for Close's ApplyConfig.
    apply_.ApplyVolume();
    break;
  case TReset::Voice:
    c.ActorVolume = d.ActorVolume;
    c.ActorMute = d.ActorMute;
    break;
  case TReset::Message:
    c.MessageSpeed = d.MessageSpeed;
    c.MessageAlpha = d.MessageAlpha;
    c.AutoPlayWaitTime = d.AutoPlayWaitTime;
    c.AutoPlayClickTime = d.AutoPlayClickTime;
    apply_.ApplyMessageAlpha();
    clock_ = 0;
    break;
  case TReset::Font:
    c.Font[0].Name = d.Font[0].Name;
    c.Font[0].AA = d.Font[0].AA;
    c.Font[0].Style = d.Font[0].Style;
    c.Font[0].StyleColor = d.Font[0].StyleColor;
    FontChanged();
    break;
  case TReset::Tcp:
    c.TCPSockType = d.TCPSockType;
    c.TCPProxyHost = d.TCPProxyHost;
    c.TCPProxyPort = d.TCPProxyPort;
    c.TCPUserName = d.TCPUserName;
    c.TCPPassWord = d.TCPPassWord;
    break;
  }
  // Controls are read again from the new settings, so sliders show the positions nearest the exact
  // defaults.
  LoadControls();
}

void TVelConfig::Tick(int32_t elapsedMs) {
  if (tab_ == TabMessage) {
    const TSystemData& c = SystemConfig;
    // Wide enough for any settings, and never 0 or negative.
    const int64_t cycle =
        std::max<int64_t>(int64_t{std::max({c.MessageSpeed, c.AutoPlayWaitTime, 1})} * kPreviewLength +
                              c.AutoPlayClickTime,
                          1);
    // The clock loops through one cycle: with speed 30, wait 40 and click 2000, the cycle is 40 x
    // 15 + 2000 = 2600 ms.
    clock_ = (clock_ + std::max(elapsedMs, 0)) % cycle;
  }
  if (tab_ == TabInfo && report_.empty()) RefreshReport();
}

std::string TVelConfig::PreviewText() const {
  const TSystemData& c = SystemConfig;
  // Characters shown are clock / MessageSpeed, at most 15: speed 30 at clock 250 shows 8.
  const int64_t shown = std::min<int64_t>(clock_ / std::max(c.MessageSpeed, 1), kPreviewLength);
  std::string text(static_cast<size_t>(shown), '>');
  if (shown < kPreviewLength) return text;
  // Time past the per-character wait for the whole line. With speed 30 and wait 40 the line is
  // full at 450 ms; until 601 ms a dot blinks on the clock, after that an underscore blinks 250 ms
  // in every 500.
  const int64_t clickWait = clock_ - int64_t{std::max({c.MessageSpeed, c.AutoPlayWaitTime, 1})} * kPreviewLength;
  if (clickWait > 1) {
    if (clickWait % kBlinkPeriodMs < kBlinkOnMs) text += '_';
  } else if (clock_ % kBlinkPeriodMs < kBlinkOnMs) {
    text += '.';
  }
  return text;
}

// Uses the default lookup, GetSystemInfoValue.
void TVelConfig::RefreshReport() { report_ = MakeSystemInfo(SystemConfig, CurrentReportProgram()); }

} // namespace vel
