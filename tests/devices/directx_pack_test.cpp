/*
 * Checks how TDirectXPack applies the screen settings held in a TSystemData to a TKSGX7 display
 * over the headless device: the windowed size, the choice of full-screen colour depth, the
 * fallback when no full-screen mode fits, repair of an out-of-range stored size, and toggling. The
 * fixture swaps in a message table holding the full-screen error text and its button label, and
 * puts the original text back on destruction.
 */
#include "devices/directx_pack.h"

#include <gtest/gtest.h>

#include "base/message_table.h"
#include "display_fixture.h"
#include "platform/dialogs.h"
#include "platform/sjis.h"

namespace vel {
namespace {

class ScreenModeTest : public test::DisplayTest {
protected:
  ScreenModeTest() {
    saved_ = MessageTable.Text();
    MessageTable.SetText("FullScreenError=" + Sjis("フルスクリーンにできません") + "\r\nOK=" + Sjis("了解"));
    ksgx_.AutoDisplayModeInitialize = false;
    ksgx_.VsyncAtWindowed = false;
    // The debug log is where the colour depth test reads the chosen mode from.
    ksgx_.SetDebugOption(kgoDebugMessage | kgoDetailedLog);
    settings_.ScreenWidth = 800;
    settings_.ScreenHeight = 600;
  }
  ~ScreenModeTest() override { MessageTable.SetText(saved_); }

  // Starts the display with this mode table, as the start-up does.
  void Start(std::vector<TDisplayMode> modes) {
    device_.SetDisplayModes(std::move(modes));
    ASSERT_TRUE(ksgx_.FirstInitialize());
  }

  // ksgx_ holds the device from the base fixture and pack_ holds ksgx_ and settings_, so these
  // members must stay declared in this order.
  std::string saved_;
  TKSGX7 ksgx_{device_};
  TSystemData settings_;
  TDirectXPack pack_{ksgx_, settings_};
};

TEST_F(ScreenModeTest, WindowedModeUsesTheSettingsSize) {
  Start({});
  EXPECT_FALSE(pack_.Applied());
  EXPECT_TRUE(pack_.ApplyScreenMode());
  EXPECT_TRUE(pack_.Applied());
  EXPECT_TRUE(pack_.ModeChanged());
  EXPECT_FALSE(device_.FullScreen());
  EXPECT_EQ(device_.ClientWidth(), 800);
  EXPECT_EQ(device_.ClientHeight(), 600);
}

TEST_F(ScreenModeTest, FullScreenTakesTheFirstOfTheColourModesDepthsOnOffer) {
  struct Case {
    int32_t colorMode;
    std::vector<TDisplayMode> modes;
    int32_t wantBits;
  };
  // Colour mode 1 takes 32 bits, else 24; mode 0 takes 16, else 15; mode 2 here takes 16 with both
  // 16 and 15 on offer.
  const Case cases[] = {
      {1, {{800, 600, 16, 0}, {800, 600, 24, 60}}, 24}, // no 32 bits: 24
      {1, {{800, 600, 24, 0}, {800, 600, 32, 60}}, 32},
      {0, {{800, 600, 15, 0}, {800, 600, 32, 0}}, 15},  // no 16 bits: 15
      {2, {{800, 600, 16, 0}, {800, 600, 15, 0}}, 16},
  };
  // Each case needs a display built after its own mode table is set, so it makes a fresh TKSGX7
  // and pack; the log is reset so that the mode line is its first line.
  for (const Case& c : cases) {
    TKSGX7 ksgx(device_);
    ksgx.AutoDisplayModeInitialize = false;
    device_.SetDisplayModes(c.modes);
    ASSERT_TRUE(ksgx.FirstInitialize());
    TDirectXPack pack(ksgx, settings_);
    settings_.FullScreen = 1;
    settings_.ColorMode = c.colorMode;
    ResetKSGXDebugLog();
    pack.ApplyScreenMode();
    EXPECT_TRUE(device_.FullScreen());
    EXPECT_EQ(settings_.FullScreen, 1);
    EXPECT_EQ(pack.AppliedColorMode(), c.colorMode);
    EXPECT_EQ(LogLines().at(0),
              "debug#00001 ... " + Sjis("スクリーンモード800 x 600 x " + std::to_string(c.wantBits) +
                                        " として初期化を開始します"))
        << "colour mode " << c.colorMode;
  }
}

TEST_F(ScreenModeTest, MissingFullScreenModeShowsOneMessageThenRunsWindowed) {
  // 800 x 600 is offered only in 16 bits, which colour mode 1 does not take, so full screen cannot
  // be entered: one dialog shows the table's text, the display stays windowed at the settings
  // size, and FullScreen 0 is written back to the settings.
  Start({{640, 480, 32, 0}, {800, 600, 16, 0}});
  settings_.FullScreen = 1;
  settings_.ColorMode = 1;
  TScriptedDialogs dialogs;
  pack_.ApplyScreenMode();
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].message, Sjis("フルスクリーンにできません"));
  ASSERT_EQ(dialogs.Shown()[0].buttons.size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].buttons[0].text, Sjis("了解"));
  EXPECT_FALSE(device_.FullScreen());
  EXPECT_EQ(device_.ClientWidth(), 800);
  EXPECT_EQ(settings_.FullScreen, 0);
  EXPECT_EQ(pack_.AppliedFullScreen(), 0);
  EXPECT_TRUE(pack_.Applied());
}

TEST_F(ScreenModeTest, SizesOutsideTheRangeAreMendedBeforeAnythingIsInitialised) {
  Start({});
  struct Case {
    int32_t width, height, wantWidth, wantHeight;
  };
  // A negative or over-large width or height comes out as 4096, zero comes out as 800 x 600, and
  // 4096 x 1 is kept.
  const Case cases[] = {
      {-1, 5000, 4096, 4096},
      {5000, -1, 4096, 4096},
      {0, 0, 800, 600}, // an empty back buffer would show nothing: the record defaults
      {4096, 1, 4096, 1},
  };
  for (const Case& c : cases) {
    settings_.ScreenWidth = c.width;
    settings_.ScreenHeight = c.height;
    settings_.FullScreen = 7; // any non-zero value means full screen
    settings_.ColorMode = 1;
    device_.SetDisplayModes({{c.wantWidth, c.wantHeight, 32, 0}});
    TKSGX7 ksgx(device_);
    ksgx.AutoDisplayModeInitialize = false;
    ASSERT_TRUE(ksgx.FirstInitialize());
    TDirectXPack pack(ksgx, settings_);
    pack.ApplyScreenMode();
    EXPECT_EQ(settings_.ScreenWidth, c.wantWidth);
    EXPECT_EQ(settings_.ScreenHeight, c.wantHeight);
    // The non-zero full-screen flag is stored back as 1.
    EXPECT_EQ(settings_.FullScreen, 1);
    EXPECT_EQ(device_.ClientWidth(), c.wantWidth);
    EXPECT_EQ(device_.ClientHeight(), c.wantHeight);
  }
}

// Going full screen and back must restore the window's client size and its position.
TEST_F(ScreenModeTest, TogglingFullScreenTwiceReturnsToTheSameWindow) {
  Start({{800, 600, 32, 0}});
  pack_.ApplyScreenMode();
  const int32_t left = device_.WindowLeft();
  const int32_t top = device_.WindowTop();

  pack_.ToggleFullScreen();
  EXPECT_TRUE(device_.FullScreen());
  EXPECT_EQ(settings_.FullScreen, 1);
  pack_.ToggleFullScreen();
  EXPECT_FALSE(device_.FullScreen());
  EXPECT_EQ(settings_.FullScreen, 0);
  EXPECT_EQ(device_.ClientWidth(), 800);
  EXPECT_EQ(device_.ClientHeight(), 600);
  EXPECT_EQ(device_.WindowLeft(), left);
  EXPECT_EQ(device_.WindowTop(), top);
  EXPECT_EQ(ksgx_.Width(), 800);
}

} // namespace
} // namespace vel
