/*
 * Tests the display component against the headless display fixture: mode table matching and its
 * size limit, first initialisation and window placement, which rows each flip uploads, recovery
 * from a failed lock or a lost buffer, logging of failed and detailed set-ups, the screen saver
 * hold, and channel shift and loss taken from pixel masks. Most tests drive a TKSGX7 on the
 * fixture's device_ and read back what that device recorded. AsMainForm turns off automatic mode
 * setting, so FirstInitialize opens a 640x480 window and leaves the mode to the OnInit handler.
 */
#include "devices/ksgx7.h"

#include <gtest/gtest.h>

#include "base/message_dialog.h"
#include "display_fixture.h"
#include "platform/dialogs.h"
#include "platform/sjis.h"

namespace vel {
namespace {

using test::DisplayTest;

// The main form's settings.
void AsMainForm(TKSGX7& ksgx) {
  ksgx.AutoDisplayModeInitialize = false;
  ksgx.VsyncAtWindowed = false;
  ksgx.Loaded();
}

// IsAvailable matches a mode only when every nonzero argument equals that mode's field; a zero
// argument accepts any value, and an empty table matches nothing.
TEST(DisplayModeTable, SearchMatchesAllFourWithZeroMatchingAnything) {
  TDisplayModeTable table;
  EXPECT_FALSE(table.IsAvailable(0, 0, 0, 0)); // empty
  const TDisplayMode modes[] = {{640, 480, 16, 60}, {800, 600, 32, 75}};
  table.Fill(modes);
  struct Case {
    int32_t w, h, bits, rate;
    bool want;
  };
  // For example {640, 480, 32, 0} fails because the only 640x480 mode is 16 bits, while {640, 0,
  // 16, 0} passes since the zero height accepts 480.
  const Case cases[] = {
      {0, 0, 0, 0, true},    {800, 600, 32, 0, true},   {800, 600, 32, 75, true}, {800, 600, 32, 60, false},
      {640, 0, 16, 0, true}, {640, 480, 32, 0, false},  {0, 0, 24, 0, false},     {0, 600, 16, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(table.IsAvailable(c.w, c.h, c.bits, c.rate), c.want) << c.w << "x" << c.h << "x" << c.bits;
}

// Fill keeps the first 511 modes in order: of widths 100 to 699, width 610 is the last kept and
// 611 is dropped.
TEST(DisplayModeTable, KeepsAtMost511Modes) {
  std::vector<TDisplayMode> modes;
  for (int32_t i = 0; i < 600; ++i)
    modes.push_back({100 + i, 100, 32, 0});
  TDisplayModeTable table;
  table.Fill(modes);
  EXPECT_EQ(table.Count(), 511u);
  EXPECT_TRUE(table.IsAvailable(100 + 510, 100, 32, 0));
  EXPECT_FALSE(table.IsAvailable(100 + 511, 100, 32, 0));
}

// FirstInitialize does its work once; a second call still returns true but does not call OnInit
// again.
TEST_F(DisplayTest, FirstInitializeOpensTheWindowFillsTheTableAndAsksForAMode) {
  TKSGX7 ksgx(device_);
  AsMainForm(ksgx);
  std::vector<TDisplayMode> modes(600, TDisplayMode{1024, 768, 32, 0});
  device_.SetDisplayModes(modes);
  bool needChange = false;
  int inits = 0;
  ksgx.OnInit = [&](bool need) { needChange = need, ++inits; };
  int changes = 0;
  ksgx.OnChangeDisplayMode = [&] { ++changes; };

  ASSERT_TRUE(ksgx.FirstInitialize());
  EXPECT_TRUE(ksgx.FirstInitialize()); // once only
  EXPECT_EQ(inits, 1);
  EXPECT_TRUE(needChange);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(ksgx.DisplayModes().Count(), 511u);
  EXPECT_EQ(ksgx.Width(), 640);
  EXPECT_FALSE(ksgx.FullScreen());
  EXPECT_EQ(device_.ClientWidth(), 640);
  EXPECT_EQ(device_.ClientHeight(), 480);
  // The window is centred: left 192 = (1024 - 640) / 2 and top 144 = (768 - 480) / 2, numbers that
  // fit a 1024x768 screen.
  EXPECT_EQ(device_.WindowLeft(), 192);
  EXPECT_EQ(device_.WindowTop(), 144);

  ASSERT_TRUE(ksgx.InitializeWindowed(800, 600));
  // Only a later mode change calls OnChangeDisplayMode; the first initialisation did not.
  EXPECT_EQ(changes, 1);
}

TEST_F(DisplayTest, WindowOfAGameLargerThanTheScreenStartsLeftOfAndAboveIt) {
  TKSGX7 ksgx(device_);
  AsMainForm(ksgx);
  ASSERT_TRUE(ksgx.FirstInitialize());
  ASSERT_TRUE(ksgx.InitializeWindowed(1280, 960));
  // A window larger than the screen gets negative coordinates: (1024 - 1280) / 2 = -128 and (768 -
  // 960) / 2 = -96.
  EXPECT_EQ(device_.WindowLeft(), -128);
  EXPECT_EQ(device_.WindowTop(), -96);
  // (1024 - 1281) / 2 = -128.5 becomes -128 and (768 - 769) / 2 = -0.5 becomes 0.
  ASSERT_TRUE(ksgx.InitializeWindowed(1281, 769)); // halves truncate toward zero
  EXPECT_EQ(device_.WindowLeft(), -128);
  EXPECT_EQ(device_.WindowTop(), 0);
}

// With an initial size and full screen set and automatic initialisation left on, FirstInitialize
// applies the mode itself, so OnInit is told no change is needed.
TEST_F(DisplayTest, AutoInitializationAppliesTheInitialMode) {
  TKSGX7 ksgx(device_);
  ksgx.InitialScreenWidth = 800;
  ksgx.InitialScreenHeight = 600;
  ksgx.InitializeFullScreen = true;
  device_.SetDisplayModes({{800, 600, 32, 60}});
  bool needChange = true;
  ksgx.OnInit = [&](bool need) { needChange = need; };
  ASSERT_TRUE(ksgx.FirstInitialize());
  EXPECT_FALSE(needChange);
  EXPECT_TRUE(ksgx.FullScreen());
  EXPECT_TRUE(device_.FullScreen());
}

// The desktop's depth differs from the 16 bits asked for, so FirstInitialize reports it in one
// dialog and creates no device.
TEST_F(DisplayTest, AutoInitializationRefusesADepthOtherThanTheDesktops) {
  TKSGX7 ksgx(device_);
  ksgx.InitialBitDepth = 16;
  TScriptedDialogs dialogs;
  EXPECT_FALSE(ksgx.FirstInitialize());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].message,
            Sjis("画面モードが不適切です。色数を 16 ビットに設定して、起動しなおしてください。"));
  EXPECT_FALSE(device_.DeviceCreated());
}

TEST_F(DisplayTest, FlipSendsOnlyWrittenRowsAndAModeChangeSendsAll) {
  TKSGX7 ksgx(device_);
  AsMainForm(ksgx);
  ASSERT_TRUE(ksgx.FirstInitialize());
  ASSERT_TRUE(ksgx.Flip(false));
  // The first flip sends all 480 rows.
  EXPECT_EQ(device_.RowsUploaded(), 480);

  TLockableSurface* surface = ksgx.BackBuffer();
  TSurfaceDesc desc;
  ASSERT_TRUE(surface->Lock(desc));
  surface->MarkRowsWritten(100, 160);
  surface->Unlock();
  ASSERT_TRUE(ksgx.Flip(false));
  // Only the 60 rows marked written, 100 to 160, go up: 480 + 60 = 540.
  EXPECT_EQ(device_.RowsUploaded(), 540);

  ASSERT_TRUE(ksgx.InitializeWindowed(320, 240));
  ASSERT_TRUE(ksgx.Flip(false));
  // After the change to 320x240 the flip sends every row again: 540 + 240 = 780.
  EXPECT_EQ(device_.RowsUploaded(), 780);
  EXPECT_EQ(device_.FlipCount(), 3);
}

TEST_F(DisplayTest, FailedLockIsMendedByReinitializeWithAFullPresent) {
  TKSGX7 ksgx(device_);
  AsMainForm(ksgx);
  ASSERT_TRUE(ksgx.FirstInitialize());
  ASSERT_TRUE(ksgx.Flip(false));
  device_.FailNextLock();
  TSurfaceDesc desc;
  EXPECT_FALSE(ksgx.BackBuffer()->Lock(desc));
  EXPECT_FALSE(LogLines().size() > 0); // a failed lock logs nothing

  ASSERT_TRUE(ksgx.Reinitialize());
  EXPECT_TRUE(ksgx.BackBuffer()->Lock(desc));
  ksgx.BackBuffer()->Unlock();
  ASSERT_TRUE(ksgx.Flip(false));
  // Reinitialize rebuilds the buffers, so the next flip sends all 480 rows again: 480 + 480 = 960.
  EXPECT_EQ(device_.RowsUploaded(), 960);
}

TEST_F(DisplayTest, ExposedWindowRestoresALostBufferThenLetsTheFormPaint) {
  TKSGX7 ksgx(device_);
  AsMainForm(ksgx);
  std::vector<std::string> calls;
  ksgx.OnRestore = [&] { calls.push_back("restore"); };
  ksgx.FormPaint = [&] { calls.push_back("paint"); };
  device_.Expose(); // not initialised: only the form paints
  EXPECT_EQ(calls, (std::vector<std::string>{"paint"}));
  calls.clear();
  ASSERT_TRUE(ksgx.FirstInitialize());
  calls.clear();

  device_.FailNextLock();
  // With the next lock set to fail, the expose calls OnRestore before FormPaint, and the buffer
  // locks normally afterwards.
  device_.Expose();
  EXPECT_EQ(calls, (std::vector<std::string>{"restore", "paint"}));
  TSurfaceDesc desc;
  EXPECT_TRUE(ksgx.BackBuffer()->Lock(desc));
}

// A device whose back buffer cannot be made.
class TNoBackBufferDisplay : public THeadlessDisplay {
public:
  using THeadlessDisplay::THeadlessDisplay;
  // Returns a failure code that the log prints in lowercase hex.
  int CreateBackBuffer(int32_t, int32_t) override { return 0x8876017C; }
};

TEST_F(DisplayTest, FailedSetUpIsLoggedAndReturnedWhateverTheOptions) {
  TNoBackBufferDisplay device;
  TKSGX7 ksgx(device);
  AsMainForm(ksgx); // halt-on-error only: no debug messages
  EXPECT_FALSE(ksgx.FirstInitialize());
  EXPECT_FALSE(ksgx.Initialized());
  EXPECT_EQ(ksgx.BackBuffer(), nullptr);
  EXPECT_FALSE(ksgx.Flip(false));
  EXPECT_FALSE(ksgx.Reinitialize());
  // The four failing calls leave three numbered lines; the last one carries code 1 rather than the
  // device's code.
  const std::vector<std::string> want = {
      "debug#00001 ... " + Sjis("バックバッファの作成に失敗しました") + "(Error Code(8876017c))",
      "debug#00002 ... " + Sjis("バックバッファの作成に失敗しました") + "(Error Code(8876017c))",
      "debug#00003 ... " + Sjis("ディスプレイの再構成に失敗しました。") + "(Error Code(1))",
  };
  EXPECT_EQ(LogLines(), want);
}

TEST_F(DisplayTest, DetailedLogTellsEachStepOfASetUp) {
  TKSGX7 ksgx(device_);
  AsMainForm(ksgx);
  // DetailedLog adds each set-up step; the first two lines name the 640x480x32 mode and the
  // windowed path.
  ksgx.SetDebugOption(kgoDebugMessage | kgoDetailedLog);
  ASSERT_TRUE(ksgx.FirstInitialize());
  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "debug#00001 ... " + Sjis("スクリーンモード640 x 480 x 32 として初期化を開始します"));
  EXPECT_EQ(lines[1], "debug#00002 ... " + Sjis("ウィンドウモードで初期化を開始します"));
  EXPECT_TRUE(LogHas("PixelFormat: AMask=ff000000 RMask=00ff0000 GMask=0000ff00 BMask=000000ff"));

  ASSERT_TRUE(ksgx.InitializeFullScreenMode(640, 480, 32, 0, "Display (display)"));
  EXPECT_TRUE(LogHas(Sjis("フルスクリーンで初期化を開始します")));
  EXPECT_TRUE(LogHas(Sjis("指定されたドライバ Display (display) を使用します")));
  // The named driver is not found, so the log records the fall-back to the default one.
  EXPECT_TRUE(LogHas(Sjis("指定されたドライバが見つからなかったので、デフォルトのドライバを使用します")));
  EXPECT_TRUE(LogHas(Sjis("…DirectDraw/3D関連オブジェクト、解放終了しました…")));

  // Every set-up line is a detail: without that flag the log stays as it was.
  const std::vector<std::string> before = LogLines();
  ksgx.SetDebugOption(kgoDebugMessage);
  ASSERT_TRUE(ksgx.InitializeWindowed(640, 480));
  EXPECT_EQ(LogLines(), before);
}

// Loaded turns the screen saver off and SetDisableScreenSaver toggles it; destroying the component
// turns it back on even after it was disabled again.
TEST_F(DisplayTest, ScreenSaverIsHeldOffWhileTheComponentLives) {
  {
    TKSGX7 ksgx(device_);
    ksgx.Loaded();
    EXPECT_FALSE(device_.ScreenSaverEnabled());
    ksgx.SetDisableScreenSaver(false);
    EXPECT_TRUE(device_.ScreenSaverEnabled());
    ksgx.SetDisableScreenSaver(true);
  }
  EXPECT_TRUE(device_.ScreenSaverEnabled());
}

TEST(SurfaceFormat, ColourComposesEachChannelAtItsShift) {
  TBackBuffer buffer;
  buffer.Reset(2, 2);
  TKSGXGenSurface surface(buffer);
  // Each byte goes to its channel's shift, so alpha 0x11, red 0x22, green 0x33 and blue 0x44
  // compose to 0x11223344.
  EXPECT_EQ(surface.ColorFromARGB(0x11, 0x22, 0x33, 0x44), 0x11223344u);
  EXPECT_EQ(surface.Red().shift, 16u);
  EXPECT_EQ(surface.Red().loss, 0u);
  // Shift is the position of the mask's lowest set bit and loss is 8 minus the mask's width:
  // 0x07E0 has 6 bits from bit 5, giving shift 5 and loss 2; an empty mask gives shift 32.
  const TKSGXChannel green565 = TKSGXChannel::FromMask(0x07E0);
  EXPECT_EQ(green565.shift, 5u);
  EXPECT_EQ(green565.loss, 2u);
  EXPECT_EQ(TKSGXChannel::FromMask(0).shift, 32u);
}

} // namespace
} // namespace vel
