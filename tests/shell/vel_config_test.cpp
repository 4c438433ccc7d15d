/*
 * Tests the settings dialog model TVelConfig against the global SystemConfig and DefaultConfig.
 * The VelConfig fixture builds a pack in a temporary game folder, and each test creates the dialog
 * over it with Create. The test then drives the dialog through Open, sliders, boxes, texts and
 * font controls, and checks what lands in SystemConfig and what the dialog reads back. Open loads
 * the controls from the current settings without writing them, and each control call writes its
 * setting at once. Close(false) puts the player's settings back as they were at Open. The preview
 * clock, the font preview and the reset buttons are checked through Tick, DrawFontPreview and
 * Reset with scripted answers.
 */
#include "shell/vel_config.h"

#include "base/data_access.h"
#include "base/message_table.h"
#include "base/system_data.h"
#include "objects/fake_text_slots.h"
#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "shell/config_apply.h"
#include "support/folder_guards.h"
#include "support/pack_builder.h"
#include "support/settings_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace vel {
namespace {

using TBox = TVelConfig::TBox;
using TSlider = TVelConfig::TSlider;

// CacheSize is held in bytes, so box entries are compared in multiples of this, e.g. index 3
// writes 30 * kMB.
constexpr int32_t kMB = 1024 * 1024;

// A game folder whose pack holds the files that shape the dialog; the
// settings are put back after each test.
class VelConfig : public ::testing::Test {
protected:
  // in_ is built from dir_.Path(), which works only because dir_ is declared before in_ and so is
  // constructed first.
  VelConfig() : in_(dir_.Path()) {
    // Both globals start from default-constructed values, so no test sees settings left by
    // another.
    SystemConfig = TSystemData{};
    DefaultConfig = TSystemData{};
  }
  // Runs before the members are destroyed, so the packs opened by Make are closed while the
  // temporary folder holding them still exists.
  ~VelConfig() override { ClosePacks(); }

  // Opens the game with `files` and creates the dialog over it.
  TVelConfig& Make(const std::map<std::string, std::string>& files = {}) {
    // The caller's map is copied so Game.dat can be added; a Game.dat passed by the caller is
    // overwritten by this one.
    auto all = files;
    all["System\\etc\\Game.dat"] = "ScreenWidth=640\n";
    test::BuildPack(dir_.Path() / "GameData", 0, all);
    EXPECT_TRUE(OpenPacks("GameData\\", ""));
    // Each call replaces config_ and destroys the previous dialog, so a reference returned by an
    // earlier Make must not be used afterwards.
    config_ = std::make_unique<TVelConfig>(apply_);
    config_->Create();
    return *config_;
  }

  // Made first, so the settings come back after everything else is gone.
  test::TSettingsGuard settings_;
  test::TTempDir dir_;
  test::TInFolder in_;
  // Passed to the dialog's constructor; declared before config_, so it is destroyed after the
  // dialog that was given it.
  TConfigApply apply_;
  std::unique_ptr<TVelConfig> config_;
};

TEST_F(VelConfig, SlidersWriteTheirSettingsAndShowReadOuts) {
  struct TCase {
    TSlider slider;
    int position;
    int32_t TSystemData::*field;
    int32_t value;
    const char* readOut;
  };
  // Volume sliders write position x 255 / 10 rounded down (5 gives 127, 3 gives 76), and message
  // alpha does the same (1 gives 25); their read-out is the position in tens of percent. The speed
  // sliders write 10, 20 and 500 ms per step and show the milliseconds.
  const TCase cases[] = {
      {TSlider::BGM, 5, &TSystemData::BGMVolume, 127, "50 ％"},
      {TSlider::SE, 10, &TSystemData::SEVolume, 255, "100 ％"},
      {TSlider::Voice, 3, &TSystemData::VOICEVolume, 76, "30 ％"},
      {TSlider::MessageAlpha, 1, &TSystemData::MessageAlpha, 25, "10 ％"},
      {TSlider::MessageSpeed, 5, &TSystemData::MessageSpeed, 50, "50 ミリ秒"},
      {TSlider::AutoWait, 3, &TSystemData::AutoPlayWaitTime, 60, "60 ミリ秒"},
      {TSlider::AutoClick, 7, &TSystemData::AutoPlayClickTime, 3500, "3500 ミリ秒"},
  };
  TVelConfig& config = Make();
  config.Open();
  // All cases run in order on one opened dialog, each checked right after its own move.
  for (const TCase& c : cases) {
    config.MoveSlider(c.slider, c.position);
    EXPECT_EQ(SystemConfig.*c.field, c.value) << c.readOut;
    // The expected read-out is passed through Sjis so it compares in the same encoding SliderText
    // returns.
    EXPECT_EQ(config.SliderText(c.slider), Sjis(c.readOut));
  }
}

TEST_F(VelConfig, SliderPositionsComeFromTheSettingsHalvesToEven) {
  struct TCase {
    int32_t speed;
    int position;
  };
  TVelConfig& config = Make();
  // Speed 25 is 2.5 steps and 35 is 3.5; halves go to the even step, giving 2 and 4. The values
  // 5000 and -40 lie past the ends and give 10 and 0.
  for (const TCase& c : {TCase{25, 2}, TCase{35, 4}, TCase{0, 0}, TCase{100, 10}, TCase{5000, 10}, TCase{-40, 0}}) {
    SystemConfig.MessageSpeed = c.speed;
    config.Open();
    EXPECT_EQ(config.SliderPosition(TSlider::MessageSpeed), c.position) << c.speed;
  }
  // 127 x 10 / 255 is about 4.98, so the nearest position is 5.
  SystemConfig.BGMVolume = 127;
  config.Open();
  EXPECT_EQ(config.SliderPosition(TSlider::BGM), 5);
}

TEST_F(VelConfig, BoxesSelectTheirSettingsClampedIntoTheirLists) {
  struct TCase {
    int32_t cacheSize, fpsLimit;
    int cacheIndex, fpsIndex;
  };
  TVelConfig& config = Make();
  // Out-of-range settings are clamped rather than left unselected: INT_MAX gives the last cache
  // entry, 4, and negative sizes give 0. For the FPS box, 120 gives 3 and INT_MIN gives 0.
  for (const TCase& c : {TCase{20 * kMB, 60, 2, 2}, TCase{100 * kMB, 0, 4, 0}, TCase{0, 30, 0, 0},
                         TCase{-kMB, 120, 0, 3}, TCase{INT_MAX, INT_MIN, 4, 0}}) {
    SystemConfig.CacheSize = c.cacheSize;
    SystemConfig.FPSLimit = c.fpsLimit;
    config.Open();
    EXPECT_EQ(config.BoxIndex(TBox::CacheSize), c.cacheIndex) << c.cacheSize;
    EXPECT_EQ(config.BoxIndex(TBox::FPSLimit), c.fpsIndex) << c.fpsLimit;
    // Opening writes nothing back.
    EXPECT_EQ(SystemConfig.CacheSize, c.cacheSize);
    EXPECT_EQ(SystemConfig.FPSLimit, c.fpsLimit);
  }
  // BoxItems is static, so the list text can be read without the dialog; entry 2 matches the 20 *
  // kMB case above.
  EXPECT_EQ(TVelConfig::BoxItems(TBox::CacheSize)[2], "20 M");
  config.ChooseBox(TBox::CacheSize, 3);
  EXPECT_EQ(SystemConfig.CacheSize, 30 * kMB);
  config.ChooseBox(TBox::FPSLimit, 3);
  // Entry 3 of the FPS list writes 80, and entry 0 writes 20, as the -1 case below shows.
  EXPECT_EQ(SystemConfig.FPSLimit, 80);
  // A box left with no selection is index 0.
  config.ChooseBox(TBox::FPSLimit, -1);
  EXPECT_EQ(SystemConfig.FPSLimit, 20);
  // For the socket type, the chosen index itself is written: index 2 gives TCPSockType 2.
  config.ChooseBox(TBox::SockType, 2);
  EXPECT_EQ(SystemConfig.TCPSockType, 2);
}

// Cancel puts back what config.txt holds and nothing else: the game's own
// settings, the font and actor lists and the run-time flags stay as they are.
TEST_F(VelConfig, CancelRestoresOnlyThePlayersSettings) {
  TVelConfig& config = Make();
  SystemConfig.ScreenWidth = 1024;
  SystemConfig.CodeKey = 0x123456;
  SystemConfig.QuickSaveCount = 7;
  SystemConfig.MulBGMVolume = 128;
  SystemConfig.ConfigSoundTab = true;
  SystemConfig.FontChoices[0] = {{"Face A", false}};
  SystemConfig.ActorNames[2] = {"mina"};
  SystemConfig.BGMVolume = 200;
  SystemConfig.Font[0].StyleColor = 0x123456;
  SystemConfig.TCPProxyHost = "proxy";
  SystemConfig.ActorVolume[4] = 100;
  config.Open();
  // This run-time flag is changed after Open, and cancel must still leave it at 1.
  SystemConfig.SkipInProgress = 1;
  config.MoveSlider(TSlider::BGM, 2);
  config.ChooseBox(TBox::FullScreen, 1);
  config.SetText(TVelConfig::TText::ProxyHost, "other");
  config.SetFontStyle(TVelConfig::StyleBold, true);
  // Close(false) is cancel: the slider, box, text and style changes made since Open are undone.
  config.Close(false);

  EXPECT_EQ(SystemConfig.BGMVolume, 200);
  EXPECT_EQ(SystemConfig.FullScreen, 0);
  EXPECT_EQ(SystemConfig.TCPProxyHost, "proxy");
  EXPECT_EQ(SystemConfig.Font[0].Style, 0);
  EXPECT_EQ(SystemConfig.Font[0].StyleColor, 0x123456);
  EXPECT_EQ(SystemConfig.ActorVolume[4], 100);
  // These fields were set before Open but are not the player's settings, so cancel keeps their
  // changed values instead of restoring anything.
  EXPECT_EQ(SystemConfig.ScreenWidth, 1024);
  EXPECT_EQ(SystemConfig.CodeKey, 0x123456);
  EXPECT_EQ(SystemConfig.QuickSaveCount, 7);
  EXPECT_EQ(SystemConfig.MulBGMVolume, 128);
  EXPECT_TRUE(SystemConfig.ConfigSoundTab);
  ASSERT_EQ(SystemConfig.FontChoices[0].size(), 1u);
  EXPECT_EQ(SystemConfig.ActorNames[2], std::vector<std::string>{"mina"});
  EXPECT_EQ(SystemConfig.SkipInProgress, 1);

  // Close(true) keeps the change: position 2 gives 2 x 255 / 10 = 51.
  config.Open();
  config.MoveSlider(TSlider::BGM, 2);
  config.Close(true);
  EXPECT_EQ(SystemConfig.BGMVolume, 51);
}

TEST_F(VelConfig, SelectTabTakesOnlyShownTabsInRange) {
  TVelConfig& config = Make();
  EXPECT_EQ(config.Tab(), TVelConfig::TabSystem);
  config.SelectTab(TVelConfig::TabVolume);
  EXPECT_EQ(config.Tab(), TVelConfig::TabVolume);
  // Indices out of range, and the Voice, Font and Tcp tabs, are refused; those tabs are hidden
  // because this pack has none of their files. A refused SelectTab leaves the current tab as it
  // was.
  for (int tab : std::initializer_list<int>{-1, TVelConfig::TabCount, 99, TVelConfig::TabVoice, TVelConfig::TabFont, TVelConfig::TabTcp}) {
    config.SelectTab(tab);
    EXPECT_EQ(config.Tab(), TVelConfig::TabVolume) << tab;
  }
  // The selected tab survives Open and Close(true): after them a refused SelectTab(-1) still
  // reports TabInfo.
  config.SelectTab(TVelConfig::TabInfo);
  config.Open();
  config.Close(true);
  config.SelectTab(-1);
  EXPECT_EQ(config.Tab(), TVelConfig::TabInfo);
}

TEST_F(VelConfig, GameFilesShowTabsAndResetButtons) {
  TVelConfig& plain = Make();
  EXPECT_FALSE(plain.ResetButtonsShown());
  EXPECT_FALSE(plain.TabShown(TVelConfig::TabFont));
  EXPECT_FALSE(plain.TabShown(TVelConfig::TabVoice));
  EXPECT_FALSE(plain.TabShown(TVelConfig::TabTcp));
  // The first pack is closed before a new one is built over the same GameData folder and opened.
  ClosePacks();
  // The show values differ in case (Enable, enable), and the TCP path starts with lower-case
  // "system"; each tab still counts as shown.
  TVelConfig& full = Make({{"System\\etc\\config.txt", "FPSLimit=60\n"},
                           {"System\\Font\\fontdata.dat", "show=Enable\n"},
                           {"System\\Voice\\VoiceData.dat", "show=enable\ngui[0]=1,A\n"},
                           {"system\\TCP\\Layout.dat", "show=enable\nenable=enable\n"}});
  EXPECT_TRUE(full.ResetButtonsShown());
  for (int tab = 0; tab < TVelConfig::TabCount; ++tab) EXPECT_TRUE(full.TabShown(tab)) << tab;
  // The proxy fields are for a chosen SOCKS type.
  full.Open();
  EXPECT_FALSE(full.TcpEnabled());
  // TcpEnabled follows the socket type at once, without reopening the dialog.
  full.ChooseBox(TBox::SockType, 3);
  EXPECT_TRUE(full.TcpEnabled());
}

TEST_F(VelConfig, VoiceRowsEditTheirActorsAndSkipActorsOutOfRange) {
  // Three of the seven entries become rows. Actors 40 and -1 are out of range and drop out. The
  // empty actor of gui[3] reads as 0 and becomes row 1. Entry 4, which has actor 5 but no caption,
  // drops out.
  TVelConfig& config = Make({{"System\\Voice\\VoiceData.dat",
                              "show=enable\n"
                              "gui[0]=3,Mina,second,mina.png\n"
                              "gui[1]=40,Out of range\n"
                              "gui[2]=-1,Negative\n"
                              "gui[3]=,Nobody\n"
                              "gui[4]=5,\n"
                              "gui[31]=31,Last\n"}});
  const auto& rows = config.VoiceRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].actor, 3);
  EXPECT_EQ(rows[0].caption, "Mina");
  EXPECT_EQ(rows[0].text, "second");
  // Picture names are prefixed with the voice folder in lower case.
  EXPECT_EQ(rows[0].images, std::vector<std::string>{"system\\voice\\mina.png"});
  EXPECT_EQ(rows[1].actor, 0);
  EXPECT_EQ(rows[2].actor, 31);
  SystemConfig.ActorVolume[3] = 127;
  config.Open();
  // 127 x 10 / 255 is about 4.98, so the row opens at position 5.
  EXPECT_EQ(config.VoicePosition(0), 5);
  // Position x 255 / Max to the nearest, halves to even.
  struct TCase {
    int position;
    int32_t volume;
  };
  // Position 5 gives 127.5, which rounds to 128; 1 gives 25.5, rounding to 26; and 3 gives 76.5,
  // rounding to 76. The BGM slider above instead writes 127 for position 5.
  for (const TCase& c : {TCase{5, 128}, TCase{1, 26}, TCase{3, 76}, TCase{10, 255}}) {
    config.MoveVoice(0, c.position);
    EXPECT_EQ(SystemConfig.ActorVolume[3], c.volume) << c.position;
  }
  // Row 2 is the gui[31] row, so muting it sets ActorMute for actor 31, not for index 2.
  config.MuteVoice(2, true);
  EXPECT_EQ(SystemConfig.ActorMute[31], 1);
  EXPECT_TRUE(config.VoiceMuted(2));
}

TEST_F(VelConfig, PreviewClockShowsTheTextThenTheWaitMarks) {
  struct TCase {
    int32_t speed, wait, click;
    int64_t elapsed;
    const char* text;
  };
  // At speed 10 each character takes 10 ms, so 35 ms shows 3 characters and 150 ms shows all 15.
  // The click wait starts at 150, so 150 + 1000 = 1150 ms is one whole cycle, after which the text
  // starts empty again. In the last case, 22 ms is 7 ms into the second 15 ms cycle, so 7
  // characters show.
  const TCase cases[] = {
      {10, 10, 1000, 0, ""},
      {10, 10, 1000, 35, ">>>"},
      {10, 10, 1000, 150, ">>>>>>>>>>>>>>>."},  // the click wait has not begun
      {10, 10, 1000, 152, ">>>>>>>>>>>>>>>_"},  // 2 ms into the click wait
      {10, 100, 1000, 150, ">>>>>>>>>>>>>>>."}, // waiting per character, first half of 500 ms
      {10, 100, 1000, 1400, ">>>>>>>>>>>>>>>"}, // 1400 is in the dark half of the click wait's blink
      {10, 100, 1000, 1600, ">>>>>>>>>>>>>>>_"},
      {10, 10, 1000, 1150, ""},                 // one whole cycle
      {0, 0, 0, 22, ">>>>>>>"},                 // 1 ms a character, the cycle 15 ms
  };
  TVelConfig& config = Make();
  config.SelectTab(TVelConfig::TabMessage);
  for (const TCase& c : cases) {
    SystemConfig.MessageSpeed = c.speed;
    SystemConfig.AutoPlayWaitTime = c.wait;
    SystemConfig.AutoPlayClickTime = c.click;
    // Open restarts the clock under the new settings, so each case counts from 0.
    config.Open();
    for (int64_t t = 0; t < c.elapsed; t += TVelConfig::TimerMs)
      config.Tick(static_cast<int32_t>(std::min<int64_t>(TVelConfig::TimerMs, c.elapsed - t)));
    EXPECT_EQ(config.PreviewText(), c.text) << c.speed << "/" << c.wait << "/" << c.click << " at " << c.elapsed;
  }
  // Moving a speed slider restarts the clock.
  config.MoveSlider(TSlider::MessageSpeed, 1);
  EXPECT_EQ(config.PreviewClock(), 0);
}

// The cycle's length is never 0 or negative and never overflows.
TEST_F(VelConfig, PreviewClockSurvivesAnySettings) {
  struct TCase {
    int32_t speed, wait, click;
  };
  TVelConfig& config = Make();
  config.SelectTab(TVelConfig::TabMessage);
  for (const TCase& c : {TCase{0, 0, -15}, TCase{0, 0, INT_MIN}, TCase{INT_MAX, INT_MAX, INT_MAX},
                         TCase{-5, -5, 0}, TCase{1, INT_MAX, -1}}) {
    SystemConfig.MessageSpeed = c.speed;
    SystemConfig.AutoPlayWaitTime = c.wait;
    SystemConfig.AutoPlayClickTime = c.click;
    config.Open();
    for (int i = 0; i < 5; ++i) config.Tick(TVelConfig::TimerMs);
    EXPECT_GE(config.PreviewClock(), 0);
    // At most 16 characters: the 15 of the sample text and one wait mark.
    EXPECT_LE(config.PreviewText().size(), 16u);
  }
  SystemConfig.MessageSpeed = INT_MAX;
  SystemConfig.AutoPlayClickTime = INT_MAX;
  config.Open();
  config.Tick(TVelConfig::TimerMs);
  // Even with INT_MAX speed and click times, the clock advances by exactly one tick and does not
  // wrap.
  EXPECT_EQ(config.PreviewClock(), TVelConfig::TimerMs);
}

TEST_F(VelConfig, FontPreviewDrawsElevenCharactersFromBlackToWhite) {
  test::TBoxTextSlots slots;
  TVelConfig& config = Make();
  TARGB8888 picture;
  config.DrawFontPreview(picture, 400, 60);
  // Each sample character is two bytes in this encoding, hence substr(i * 2, 2) below.
  const std::string& sample = Sjis("０１あい亜永翳麒―「」");
  ASSERT_EQ(slots.calls.size(), 11u);
  for (size_t i = 0; i < slots.calls.size(); ++i) {
    const test::TGlyphCall& call = slots.calls[i];
    EXPECT_EQ(call.text, sample.substr(i * 2, 2)) << i;
    // Characters sit 32 pixels apart starting at x = 10.
    EXPECT_EQ(call.x, 10 + 32 * static_cast<int>(i));
    EXPECT_EQ(call.y, 14);
    EXPECT_EQ(call.slot, 0);
    // The grey rounds down: i = 5 gives 127 and i = 10 gives 255.
    const uint32_t grey = static_cast<uint32_t>(i * 255 / 10);
    EXPECT_EQ(call.colour, 0xFF000000u | grey << 16 | grey << 8 | grey) << i;
  }
  const TPixelStore& store = *picture.Store();
  // Row 30 is mid-height of the 60-pixel picture. x = 20 falls inside the first character, and 10
  // + 320 + 16 falls inside the last, whose cell starts at 330.
  EXPECT_EQ(store.Row(30)[5], 0xFF888888u);      // background
  EXPECT_EQ(store.Row(30)[20], 0xFF000000u);     // first character, black
  EXPECT_EQ(store.Row(30)[10 + 320 + 16], 0xFFFFFFFFu); // last character, white
  EXPECT_EQ(store.Row(30)[390], 0xFF888888u);
  for (int x : {0, 200, 399}) {
    // The outermost rows and columns are black, a frame around the grey background.
    EXPECT_EQ(store.Row(0)[x], 0xFF000000u);
    EXPECT_EQ(store.Row(59)[x], 0xFF000000u);
  }
  EXPECT_EQ(store.Row(30)[0], 0xFF000000u);
  EXPECT_EQ(store.Row(30)[399], 0xFF000000u);
}

TEST_F(VelConfig, FontControlsWriteSlotZero) {
  SystemConfig.FontChoices[0] = {{"Alpha", false}, {"Beta", false}, {"beta", true}};
  SystemConfig.Font[0].Name = "BETA";
  TVelConfig& config = Make();
  config.Open();
  // The last name equal without regard to case is selected.
  EXPECT_EQ(config.FontNameIndex(), 2);
  config.ChooseFontName(0);
  EXPECT_EQ(SystemConfig.Font[0].Name, "Alpha");
  EXPECT_EQ(config.FontNameIndex(), 0);
  config.SetFontStyle(TVelConfig::StyleShadow, true);
  config.SetFontStyle(TVelConfig::StyleOutline, true);
  config.SetFontStyle(TVelConfig::StyleShadow, false);
  EXPECT_EQ(SystemConfig.Font[0].Style, TVelConfig::StyleOutline);
  config.ChooseStyleColour(0xFF102030);
  // The alpha byte of the chosen colour is dropped: 0xFF102030 is stored as 0x102030.
  EXPECT_EQ(SystemConfig.Font[0].StyleColor, 0x102030);
  config.ChooseBox(TBox::FontAA, 2);
  EXPECT_EQ(SystemConfig.Font[0].AA, 2);
}

TEST_F(VelConfig, NetworkTextsAreTrimmed) {
  TVelConfig& config = Make();
  config.SetText(TVelConfig::TText::ProxyHost, "  proxy.example  ");
  config.SetText(TVelConfig::TText::ProxyPort, " 1080 ");
  config.SetText(TVelConfig::TText::UserName, "user ");
  config.SetText(TVelConfig::TText::PassWord, " secret");
  EXPECT_EQ(SystemConfig.TCPProxyHost, "proxy.example");
  EXPECT_EQ(SystemConfig.TCPProxyPort, 1080);
  EXPECT_EQ(SystemConfig.TCPUserName, "user");
  EXPECT_EQ(SystemConfig.TCPPassWord, "secret");
  config.SetText(TVelConfig::TText::ProxyPort, "port");
  // A port text that does not parse as a number reads back as "0".
  EXPECT_EQ(config.Text(TVelConfig::TText::ProxyPort), "0");
}

// A reset writes the shipped defaults themselves: a default volume of 200 stays
// 200 (the slider shows its nearest position), after the player said yes.
TEST_F(VelConfig, ResetsTakeTheDefaultsAfterAYes) {
  MessageTable.SetText("CONFIGRESET_Text=reset?\n");
  TVelConfig& config = Make();
  DefaultConfig.BGMVolume = 200;
  DefaultConfig.FPSLimit = 60;
  DefaultConfig.MessageSpeed = 35;
  DefaultConfig.Font[0].Style = 3;
  DefaultConfig.TCPProxyHost = "default";
  DefaultConfig.ActorVolume[1] = 10;
  SystemConfig.BGMVolume = 50;
  config.Open();
  {
    // Answer 0 to the confirmation leaves the settings alone. Exactly one dialog was shown, with
    // the CONFIGRESET_Text message.
    TScriptedDialogs answers({0});
    config.Reset(TVelConfig::TReset::Volume);
    EXPECT_EQ(SystemConfig.BGMVolume, 50);
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(answers.Shown()[0].message, "reset?");
  }
  // Six answers of 1, one for each reset below.
  TScriptedDialogs answers({1, 1, 1, 1, 1, 1});
  config.Reset(TVelConfig::TReset::Volume);
  EXPECT_EQ(SystemConfig.BGMVolume, 200);
  // 200 x 10 / 255 is about 7.84, so the slider shows 8 while the setting keeps 200.
  EXPECT_EQ(config.SliderPosition(TSlider::BGM), 8);
  config.Reset(TVelConfig::TReset::System);
  EXPECT_EQ(SystemConfig.FPSLimit, 60);
  // FPS 60 is entry 2 of the box, as in the box test.
  EXPECT_EQ(config.BoxIndex(TBox::FPSLimit), 2);
  config.Reset(TVelConfig::TReset::Message);
  EXPECT_EQ(SystemConfig.MessageSpeed, 35);
  config.Reset(TVelConfig::TReset::Font);
  EXPECT_EQ(SystemConfig.Font[0].Style, 3);
  config.Reset(TVelConfig::TReset::Tcp);
  EXPECT_EQ(SystemConfig.TCPProxyHost, "default");
  config.Reset(TVelConfig::TReset::Voice);
  EXPECT_EQ(SystemConfig.ActorVolume[1], 10);
}

} // namespace
} // namespace vel
