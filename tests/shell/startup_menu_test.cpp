/*
 * Tests TStartupMenu, the settings menu shown before the game starts. Each test sets SystemConfig
 * and DefaultConfig, builds a GameData pack and creates the menu through Make. Boxes map settings
 * to list indices, and only StartGame writes them back to SystemConfig, apart from interlace. The
 * game's config flags choose which tabs, rows and reset buttons show. The pack's banner animation
 * is drawn by Tick, with a timer derived from the chosen frame rate.
 */
#include "shell/startup_menu.h"

#include "base/data_access.h"
#include "base/message_table.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "imaging/abmp_fixtures.h"
#include "platform/dialogs.h"
#include "platform/sjis.h"
#include "support/folder_guards.h"
#include "support/pack_builder.h"
#include "support/settings_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace vel {
namespace {

using TBox = TStartupMenu::TBox;

class StartupMenu : public ::testing::Test {
protected:
  // Both configs start from TSystemData{}, so no test sees settings left by another. in_ is built
  // from dir_'s path, so dir_ must stay declared before it.
  StartupMenu() : in_(dir_.Path()) {
    SystemConfig = TSystemData{};
    DefaultConfig = TSystemData{};
  }
  // Packs are closed before the members go, so the temporary folder is removed with no pack still
  // open in it.
  ~StartupMenu() override { ClosePacks(); }

  TStartupMenu& Make(std::map<std::string, std::string> files = {}) {
    // Every pack gets this Game.dat whatever the caller passes, and the menu is created only after
    // the pack has opened.
    files["System\\etc\\Game.dat"] = "ScreenWidth=640\n";
    test::BuildPack(dir_.Path() / "GameData", 0, files);
    EXPECT_TRUE(OpenPacks("GameData\\", ""));
    menu_ = std::make_unique<TStartupMenu>();
    menu_->Create(1000);
    return *menu_;
  }

  // Made first, so the settings come back after everything else is gone.
  test::TSettingsGuard settings_;
  test::TTempDir dir_;
  test::TInFolder in_;
  std::unique_ptr<TStartupMenu> menu_;
};

TEST_F(StartupMenu, BoxesShowTheSettingsAndStartWritesTheChoices) {
  SystemConfig.FPSLimit = 60;
  SystemConfig.StreamLength = 131072;
  SystemConfig.FullScreen = 1;
  SystemConfig.MovieDecoder = 0;
  TStartupMenu& menu = Make();
  EXPECT_EQ(TStartupMenu::BoxItems(TBox::FPSLimit)[menu.BoxIndex(TBox::FPSLimit)], "60 FPS");
  // 131072 is the middle sound buffer; across these tests, buffer indices 0, 1 and 2 stand for
  // 65536, 131072 and 196608.
  EXPECT_EQ(TStartupMenu::BoxItems(TBox::SoundBuffer)[menu.BoxIndex(TBox::SoundBuffer)], Sjis("普通"));
  EXPECT_EQ(menu.BoxIndex(TBox::ScreenMode), 1);
  EXPECT_EQ(menu.BoxIndex(TBox::MovieDecoder), 0);
  // FPS index 3 is 80, since the box's items run 20, 40, 60 and 80 (index * 20 + 20).
  menu.ChooseBox(TBox::FPSLimit, 3);
  menu.ChooseBox(TBox::SoundBuffer, 2);
  menu.ChooseBox(TBox::ColorMode, 0);
  menu.ChooseBox(TBox::GamePad, 1);
  menu.ChooseBox(TBox::CRCCheck, -1); // no selection is index 0
  // Nothing is written before the start.
  EXPECT_EQ(SystemConfig.FPSLimit, 60);
  menu.StartGame();
  EXPECT_TRUE(menu.StartChosen());
  EXPECT_EQ(SystemConfig.FPSLimit, 80);
  EXPECT_EQ(SystemConfig.StreamLength, 196608);
  EXPECT_EQ(SystemConfig.ColorMode, 0);
  EXPECT_EQ(SystemConfig.UseGamePad, 1);
  EXPECT_EQ(SystemConfig.CRCCheck, 0);
  // FullScreen was never chosen, so it keeps 1.
  EXPECT_EQ(SystemConfig.FullScreen, 1);
}

// Settings off the boxes' grid select the nearest end of the list, keep the
// banner's timer sane and survive a start untouched.
TEST_F(StartupMenu, SettingsOffTheGridAreClampedAndKept) {
  struct TCase {
    int32_t fps, streamLength, fullScreen;
    int fpsIndex, bufferIndex, screenIndex;
  };
  // Between items, fps 30 gives index 0 and fps 100 gives 3, and a stream length of 100000 gives
  // 0. Positive full-screen values give index 1, while zero and negatives give 0.
  const TCase cases[] = {
      {0, 100000, -1, 0, 0, 0},     {30, 0, 2, 0, 0, 1},       {100, 1 << 20, 1, 3, 2, 1},
      {120, 65536, 0, 3, 0, 0},     {INT_MIN, INT_MIN, INT_MIN, 0, 0, 0},
      {INT_MAX, INT_MAX, INT_MAX, 3, 2, 1},
  };
  for (const TCase& c : cases) {
    SystemConfig.FPSLimit = c.fps;
    SystemConfig.StreamLength = c.streamLength;
    SystemConfig.FullScreen = c.fullScreen;
    TStartupMenu& menu = Make();
    EXPECT_EQ(menu.BoxIndex(TBox::FPSLimit), c.fpsIndex) << c.fps;
    EXPECT_EQ(menu.BoxIndex(TBox::SoundBuffer), c.bufferIndex) << c.streamLength;
    EXPECT_EQ(menu.BoxIndex(TBox::ScreenMode), c.screenIndex) << c.fullScreen;
    EXPECT_GT(menu.TimerIntervalMs(), 0);
    menu.StartGame();
    EXPECT_EQ(SystemConfig.FPSLimit, c.fps);
    EXPECT_EQ(SystemConfig.StreamLength, c.streamLength);
    EXPECT_EQ(SystemConfig.FullScreen, c.fullScreen);
    // Make opens the pack again, so it is closed before the next case.
    ClosePacks();
  }
}

TEST_F(StartupMenu, QuittingKeepsTheSettingsButTheInterlace) {
  TStartupMenu& menu = Make();
  const TSystemData before = SystemConfig;
  menu.ChooseBox(TBox::FPSLimit, 0);
  menu.ChooseBox(TBox::ScreenMode, 1);
  // Only the interlace box writes SystemConfig at once; the others wait for StartGame, which
  // quitting never calls.
  menu.ChooseBox(TBox::Interlace, 1);
  EXPECT_EQ(SystemConfig.Interlace, 1);
  EXPECT_FALSE(menu.StartChosen());
  EXPECT_EQ(SystemConfig.FPSLimit, before.FPSLimit);
  EXPECT_EQ(SystemConfig.FullScreen, before.FullScreen);
}

TEST_F(StartupMenu, TheGameChoosesTabsRowsAndResetButtons) {
  {
    TStartupMenu& menu = Make();
    EXPECT_TRUE(menu.TabShown(TStartupMenu::TabGraphic));
    for (int tab = TStartupMenu::TabSound; tab < TStartupMenu::TabCount; ++tab) EXPECT_FALSE(menu.TabShown(tab));
    // By default only the graphic tab shows. -1 is no tab, and asking to show a hidden tab leaves
    // the active one as it was.
    EXPECT_FALSE(menu.TabShown(-1));
    EXPECT_FALSE(menu.BoxShown(TBox::MovieDecoder));
    EXPECT_FALSE(menu.BoxShown(TBox::CRCCheck));
    EXPECT_FALSE(menu.BoxShown(TBox::SurfaceMemory));
    EXPECT_TRUE(menu.BoxShown(TBox::FPSLimit));
    EXPECT_FALSE(menu.ResetButtonsShown());
    menu.ShowTab(TStartupMenu::TabInfo);
    EXPECT_EQ(menu.ActiveTab(), TStartupMenu::TabGraphic);
    ClosePacks();
  }
  // With every config flag set and a config.txt in the pack, all tabs, the surface memory row and
  // the reset buttons show.
  SystemConfig.ConfigSoundTab = SystemConfig.ConfigGamePadTab = SystemConfig.ConfigOptionTab = true;
  SystemConfig.ConfigSpecTab = SystemConfig.ConfigMovie = SystemConfig.ConfigCRC = true;
  SystemConfig.ConfigSurfaceMemory = true;
  TStartupMenu& menu = Make({{"System\\etc\\config.txt", "FPSLimit=60\n"}});
  for (int tab = 0; tab < TStartupMenu::TabCount; ++tab) EXPECT_TRUE(menu.TabShown(tab));
  EXPECT_TRUE(menu.BoxShown(TBox::SurfaceMemory));
  EXPECT_TRUE(menu.ResetButtonsShown());
}

TEST_F(StartupMenu, ResetsSetTheBoxesFromTheDefaultsAfterAYes) {
  MessageTable.SetText("CONFIGRESET_Text=reset?\n");
  DefaultConfig.FPSLimit = 60;
  DefaultConfig.Interlace = 1;
  DefaultConfig.StreamLength = 196608;
  DefaultConfig.CRCCheck = 0;
  SystemConfig.FPSLimit = 20;
  TStartupMenu& menu = Make();
  {
    // The dialog answers 0, so the reset is refused and the FPS box keeps index 0, which comes
    // from SystemConfig's 20.
    TScriptedDialogs answers({0});
    menu.Reset(TStartupMenu::TReset::Graphic);
    EXPECT_EQ(menu.BoxIndex(TBox::FPSLimit), 0);
  }
  // Three yes answers, one per reset. Graphic sets FPS 60 (index 2) and interlace, Sound sets the
  // 196608 buffer (index 2), and Option sets the CRC check.
  TScriptedDialogs answers({1, 1, 1});
  menu.Reset(TStartupMenu::TReset::Graphic);
  menu.Reset(TStartupMenu::TReset::Sound);
  menu.Reset(TStartupMenu::TReset::Option);
  EXPECT_EQ(menu.BoxIndex(TBox::FPSLimit), 2);
  EXPECT_EQ(menu.BoxIndex(TBox::Interlace), 1);
  EXPECT_EQ(menu.BoxIndex(TBox::SoundBuffer), 2);
  EXPECT_EQ(menu.BoxIndex(TBox::CRCCheck), 0);
  // Values are written only by the start.
  EXPECT_EQ(SystemConfig.FPSLimit, 20);
  // A reset changes the boxes but, unlike choosing the interlace box, writes nothing to
  // SystemConfig.
  EXPECT_EQ(SystemConfig.Interlace, 0);
  menu.StartGame();
  EXPECT_EQ(SystemConfig.FPSLimit, 60);
  EXPECT_EQ(SystemConfig.Interlace, 1);
  EXPECT_EQ(SystemConfig.StreamLength, 196608);
  EXPECT_EQ(SystemConfig.CRCCheck, 0);
}

TEST_F(StartupMenu, TheBannerPlaysFromTheGamesFileAndTheTimerFollowsTheFrameRate) {
  test::TABMPSpec spec = test::OneMotion({test::Layer({test::Key(0), test::Key(1000)})});
  spec.width = 40;
  spec.height = 30;
  spec.pictures.push_back({"p0", 0, test::BmpBytes(40, 30, 0xFF3060C0)});
  const test::Bytes bytes = test::WriteABMP(spec);
  const std::string file(bytes.begin(), bytes.end());
  {
    TStartupMenu& menu = Make();
    EXPECT_FALSE(menu.HasBanner());
    // With no Startup.b in the pack there is no banner, and a tick still runs.
    menu.Tick(1030);
    ClosePacks();
  }
  TStartupMenu& menu = Make({{"System\\Startup\\Startup.b", file}});
  ASSERT_TRUE(menu.HasBanner());
  menu.Tick(1030);
  const TPixelStore& store = *menu.Banner().Store();
  EXPECT_EQ(store.width, TStartupMenu::BannerBuffer);
  // The 40x30 picture sits at the buffer's top-left; (100, 100) lies outside it and stays black.
  EXPECT_EQ(store.Row(10)[10], 0xFF3060C0u);
  EXPECT_EQ(store.Row(100)[100], 0xFF000000u);
  for (int index = 0; index < 4; ++index) {
    menu.ChooseBox(TBox::FPSLimit, index);
    // The timer interval is 1000 divided by the box's frame rate. Index 0 gives 1000 / 20 = 50 ms,
    // and index 3 gives 1000 / 80 = 12 ms by integer division.
    EXPECT_EQ(menu.TimerIntervalMs(), 1000 / (index * 20 + 20));
  }
}

// A tick says whether the banner changed: its first picture, a new key of
// its animation (each drawn again in the two ticks after, which settle an
// interlaced picture); a tick within the same key draws nothing and asks for
// no redraw of the window.
TEST_F(StartupMenu, ATickAsksForARedrawOnlyWhenTheBannerChanged) {
  test::TABMPSpec spec = test::OneMotion({test::Layer({test::PictureKey(0, 0, 0, 0, 0), test::PictureKey(500, 1, 0, 0, 0),
                                                                 test::PictureKey(1000, 1, 0, 0, 0)})});
  spec.width = 40;
  spec.height = 30;
  spec.pictures.push_back({"p0", 0, test::BmpBytes(40, 30, 0xFF3060C0)});
  spec.pictures.push_back({"p1", 0, test::BmpBytes(40, 30, 0xFFC06030)});
  const test::Bytes bytes = test::WriteABMP(spec);
  TStartupMenu& menu = Make({{"System\\Startup\\Startup.b", std::string(bytes.begin(), bytes.end())}});
  ASSERT_TRUE(menu.HasBanner());
  EXPECT_TRUE(menu.Tick(1030)) << "the first picture";
  menu.Tick(1060);
  menu.Tick(1090);
  EXPECT_FALSE(menu.Tick(1120)) << "the same key";
  EXPECT_FALSE(menu.Tick(1150)) << "the same key";
  bool changed = false;
  // Ticks every 30 ms up to 1600 pass the key at 500, after which the banner shows the second
  // picture's colour.
  for (int64_t now = 1180; now <= 1600; now += 30) changed = menu.Tick(now) || changed;
  EXPECT_TRUE(changed) << "the second key";
  EXPECT_EQ(menu.Banner().Store()->Row(10)[10], 0xFFC06030u);
}

// With interlace on each tick writes the other half of the rows, so two
// ticks show the whole banner and no row stays black.
TEST_F(StartupMenu, TheInterlacedBannerFillsEveryRowInTwoTicks) {
  test::TABMPSpec spec = test::OneMotion({test::Layer({test::Key(0), test::Key(1000)})});
  spec.width = 40;
  spec.height = 30;
  spec.pictures.push_back({"p0", 0, test::BmpBytes(40, 30, 0xFF3060C0)});
  const test::Bytes bytes = test::WriteABMP(spec);
  SystemConfig.Interlace = 1;
  TStartupMenu& menu = Make({{"System\\Startup\\Startup.b", std::string(bytes.begin(), bytes.end())}});
  ASSERT_TRUE(menu.HasBanner());
  menu.Tick(1030);
  menu.Tick(1060);
  const TPixelStore& store = *menu.Banner().Store();
  for (int row = 0; row < 30; ++row) EXPECT_EQ(store.Row(row)[10], 0xFF3060C0u) << "row " << row;
}

TEST_F(StartupMenu, ThePadButtonOpensWhatTheEngineSet) {
  TStartupMenu& menu = Make();
  // Without OpenPadSettings set, the button does nothing. Once it is set, one press calls it once.
  menu.PadSettings();
  int opened = 0;
  menu.OpenPadSettings = [&] { ++opened; };
  menu.PadSettings();
  EXPECT_EQ(opened, 1);
}

TEST_F(StartupMenu, TheInformationTabBuildsTheReportOnce) {
  SystemConfig.ConfigSpecTab = true;
  TStartupMenu& menu = Make();
  menu.Tick(1030);
  // The report stays empty until the information tab is shown. The tick after that builds it,
  // listing the frame-rate limit.
  EXPECT_TRUE(menu.Report().empty());
  menu.ShowTab(TStartupMenu::TabInfo);
  menu.Tick(1060);
  EXPECT_NE(menu.Report().find("FPSLim :40"), std::string::npos) << menu.Report();
}

} // namespace
} // namespace vel
