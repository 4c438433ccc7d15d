#pragma once
#include "base/system_data.h"
#include "imaging/image/argb_image.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TConfigApply;

// The rules of the configuration dialog ("コンフィグ設定"): its tabs, what each
// control shows of the player's settings (SystemConfig) and writes back as it
// changes, the reset-to-defaults buttons, the message-speed preview, the font
// preview and the system report. Cancel puts back the player's settings as
// they were when the dialog opened. A GTK view shows it and forwards the
// player's changes; headless runs and tests drive it directly. Main thread only.
class TVelConfig {
public:
  enum TTab : int { TabSystem, TabVolume, TabVoice, TabMessage, TabFont, TabInfo, TabTcp, TabCount };
  // The combo boxes.
  enum class TBox : int { CacheSize, FullScreen, ColorMode, Interlace, FPSLimit, FontAA, SockType, Count };
  // The sliders, positions 0..SliderMax.
  enum class TSlider : int { BGM, Voice, SE, MessageSpeed, MessageAlpha, AutoWait, AutoClick, Count };
  enum class TText : int { ProxyHost, ProxyPort, UserName, PassWord, Count };
  enum class TReset : int { System, Volume, Voice, Message, Font, Tcp };
  // Bits of Font[0].Style.
  static constexpr int32_t StyleBold = 1;
  static constexpr int32_t StyleShadow = 2;
  static constexpr int32_t StyleOutline = 4;

  static constexpr int SliderMax = 10;
  static constexpr int TimerMs = 50;
  static constexpr int VoiceRowCount = 32;
  static constexpr int PreviewCell = 32;
  static constexpr int Ok = 1;
  static constexpr int Cancel = 0;

  // One row of the voice tab: the actor whose volume and mute it edits, its
  // caption, a second text and up to two pictures under "system\voice\".
  struct TVoiceRow {
    int32_t actor = 0;
    std::string caption;
    std::string text;
    std::vector<std::string> images;
  };

  explicit TVelConfig(TConfigApply& apply) : apply_(apply) {}

  // Reads the game's files that shape the dialog: whether the shipped defaults
  // exist (the reset buttons), the font tab's and the voice tab's switches,
  // the voice rows and the network tab's layout. Run once.
  void Create();

  // The tab shown next, taken only when it is in range and shown.
  void SelectTab(int tab);
  int Tab() const { return tab_; }
  bool TabShown(int tab) const;
  bool ResetButtonsShown() const { return resetShown_; }
  bool TcpEnabled() const;

  // The dialog opens: every control from the settings, the settings kept for
  // a cancel, the preview clock at 0.
  void Open();
  // The dialog closes: a cancel puts back the kept player settings (no other
  // field), then the settings are applied and the tab is kept for next time.
  void Close(bool ok);

  // Combo boxes: their items (Shift-JIS), the selected index and a choice; a
  // box left with no selection takes index 0.
  static const std::vector<std::string>& BoxItems(TBox box);
  int BoxIndex(TBox box) const { return boxes_[static_cast<size_t>(box)]; }
  void ChooseBox(TBox box, int index);

  int SliderPosition(TSlider slider) const { return sliders_[static_cast<size_t>(slider)]; }
  void MoveSlider(TSlider slider, int position);
  // The read-out beside the slider ("%d ％" or "%d ミリ秒", Shift-JIS).
  std::string SliderText(TSlider slider) const;

  const std::vector<TVoiceRow>& VoiceRows() const { return voiceRows_; }
  int VoicePosition(size_t row) const { return voicePositions_[row]; }
  bool VoiceMuted(size_t row) const;
  void MoveVoice(size_t row, int position);
  void MuteVoice(size_t row, bool muted);

  // The font tab edits font slot 0.
  const std::vector<TFontChoice>& FontNames() const;
  int FontNameIndex() const { return fontNameIndex_; }
  void ChooseFontName(int index);
  bool FontStyle(int32_t bit) const { return (SystemConfig.Font[0].Style & bit) != 0; }
  void SetFontStyle(int32_t bit, bool on);
  // The shadow and outline colour, 0xRRGGBB.
  uint32_t StyleColour() const { return static_cast<uint32_t>(SystemConfig.Font[0].StyleColor) & 0xFFFFFF; }
  void ChooseStyleColour(uint32_t rgb);
  // The preview of the sample text in slot 0, w x h, framed in black.
  void DrawFontPreview(TARGB8888& picture, int32_t width, int32_t height) const;

  // The network tab's texts (Shift-JIS); the port is digits.
  std::string Text(TText field) const;
  void SetText(TText field, std::string_view text);

  // The reset buttons: each asks first and, on yes, takes its controls'
  // settings from the shipped defaults.
  void Reset(TReset group);

  // The 50 ms timer: advances the speed preview while the message tab shows,
  // builds the report once while the information tab shows.
  void Tick(int32_t elapsedMs);
  // The speed preview's text.
  std::string PreviewText() const;
  int64_t PreviewClock() const { return clock_; }

  const std::string& Report() const { return report_; }
  // The "更新" button: the report anew.
  void RefreshReport();

private:
  void LoadControls();
  void WriteBox(TBox box);
  void WriteSlider(TSlider slider);
  void ReadVoiceRows();
  void ReadTcpLayout();
  void FontChanged();
  void SyncFontName();

  TConfigApply& apply_;
  bool resetShown_ = false;
  std::array<bool, TabCount> tabShown_{true, true, false, true, false, true, false};
  bool tcpLayoutEnabled_ = false;
  int tab_ = TabSystem;
  std::array<int, static_cast<size_t>(TBox::Count)> boxes_{};
  std::array<int, static_cast<size_t>(TSlider::Count)> sliders_{};
  std::vector<TVoiceRow> voiceRows_;
  std::vector<int> voicePositions_;
  int fontNameIndex_ = -1;
  std::string snapshot_; // the player settings as config.txt holds them
  int64_t clock_ = 0;
  std::string report_;
};

} // namespace vel
