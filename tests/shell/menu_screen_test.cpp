/*
 * Tests of the engine's menu mode. Each test boots a start-up script that ends in Menu mode, waits
 * past the input delay, clicks points of a layout written into the game folder, then reads the
 * engine mode and a script variable. A stub menu that answers fixed codes checks how those codes
 * set the script's input mode.
 */
#include "engine_fixture.h"

namespace vel {
namespace {

using test::EngineTest;

// A "value:flag" button at (0, 0) and a "cancel" button at (100, 0), 100 x 50 each.
constexpr std::string_view kLayout =
    "ButtonCount=2\r\n"
    "btn[0].Action=value:flag\r\nbtn[0].Position=0,0,0\r\nbtn[0].HitSize=0,0,100,50\r\n"
    "btn[1].Action=Cancel\r\nbtn[1].Position=100,0,0\r\nbtn[1].HitSize=0,0,100,50\r\n";

// The engine reads no input for 300 ms after its start: the tests wait
// longer before they click.
class MenuScreen : public EngineTest {
protected:
  void BootMenu() {
    // The layout has to be in the folder before Boot. The script declares the int global flag that
    // button 0 edits.
    folder_.Write("System/Menu/Layout.dat", kLayout);
    Boot({{"StartUp.s", "@@reset\n@@top\n\\gvar,int,flag\n\\scp,sys\n\\m\n\\clk\n"}});
  }
};

TEST_F(MenuScreen, StaysOpenUntilItsCancelButtonAndTogglesAValue) {
  BootMenu();
  Frames(20);
  ASSERT_EQ(engine_->Mode(), TEngineMode::Menu);
  // (10, 10) lies in button 0's box (x 0 to 100, y 0 to 50), so flag goes from 0 to 1 and the menu
  // stays open.
  Click(10, 10);
  EXPECT_EQ(Text("flag"), "1");
  EXPECT_EQ(engine_->Mode(), TEngineMode::Menu);
  // (110, 10) lies in button 1's box (x 100 to 200). One frame lets the close take effect before
  // the mode is read.
  Click(110, 10);
  Frames(1);
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

TEST_F(MenuScreen, OpensAgainWithItsButtons) {
  BootMenu();
  Frames(20);
  Click(110, 10);
  Frames(1);
  ASSERT_EQ(engine_->Mode(), TEngineMode::GameScript);
  engine_->SetMode(TEngineMode::Menu, 0);
  Frames(2);
  ASSERT_EQ(engine_->Mode(), TEngineMode::Menu);
  // The reopened menu still has working buttons: flag was never clicked before, so it goes from 0
  // to 1.
  Click(10, 10);
  EXPECT_EQ(Text("flag"), "1");
}

TEST_F(MenuScreen, ValueButtonOnATextVariableIsLocked) {
  folder_.Write("System/Menu/Layout.dat", kLayout);
  // This uses the same layout, but flag is a string holding "a", so the value button leaves it
  // unchanged.
  Boot({{"StartUp.s", "@@reset\n@@top\n\\gvar,str,flag\n\\cal,flag=\"a\"\n\\scp,sys\n\\m\n\\clk\n"}});
  Frames(20);
  ASSERT_EQ(engine_->Mode(), TEngineMode::Menu);
  Click(10, 10);
  EXPECT_EQ(Text("flag"), "a");
}

TEST_F(MenuScreen, QuickLoadIsLockedUntilAnyQuickSlotHoldsAGame) {
  SystemConfig.QuickSaveCount = 8;
  folder_.Write("System/Menu/Layout.dat",
                "ButtonCount=1\r\nbtn[0].Action=QuickLoad\r\nbtn[0].HitSize=0,0,100,50\r\n");
  // The save file is written only on the second pass, so the first pass has no quick save. Slot 3
  // lies within the eight slots set above.
  for (const bool saved : {false, true}) {
    if (saved) folder_.Write("SaveData/QuickSaveData3.svd", "x");
    Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\lk,0\n\\m\n\\clk\n"}});
    Frames(20);
    ASSERT_EQ(engine_->Mode(), TEngineMode::Menu) << saved;
    Click(10, 10);
    Frames(1);
    EXPECT_EQ(engine_->Mode(), saved ? TEngineMode::GameScript : TEngineMode::Menu) << saved;
  }
}

// A menu that answers one code at its first update.
class TAnsweringMenu final : public TEngineMenu {
public:
  explicit TAnsweringMenu(int32_t code) : code_(code) {}
  void Open() override {}
  void Close() override {}
  int32_t Update(int32_t) override { return code_; }
  void Draw() override {}

private:
  int32_t code_;
};

TEST_F(MenuScreen, ViewCodeEntersViewModeAndTextCodeLeavesIt) {
  // Code 6 leads to View input mode and code 5 to Normal. Each pass boots a fresh engine with its
  // own answering menu.
  for (const auto& [code, mode] : {std::pair{6, ScriptInputMode::View}, std::pair{5, ScriptInputMode::Normal}}) {
    TEngineScreens screens;
    screens.Menu = std::make_unique<TAnsweringMenu>(code);
    Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\lk,0\n\\m\n\\clk\n"}}, true, std::move(screens));
    Frames(4);
    EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript) << code;
    EXPECT_EQ(engine_->GameScript().InputMode(), mode) << code;
  }
}

} // namespace
} // namespace vel
