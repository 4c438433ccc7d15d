/*
 * Tests the game menu screen built from a layout file and a FakeHost. The fixture writes layouts
 * into a temporary folder, opens the menu and clicks buttons by index. A click or a cancel gives
 * its MenuResult on a later Update, once any click or end pause has run out; 0 means the menu is
 * still waiting.
 */
#include "objects/screens/vel_menu.h"

#include "objects/screens/fake_menu_host.h"

#include "base/whole_file.h"
#include "imaging/animation/animation_sound.h"

#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vel {
namespace {

// Buttons side by side, 100 x 50 each, at y 0.
std::string Layout(const std::vector<std::string>& actions, const std::string& extra = "") {
  std::string text = "ButtonCount=" + std::to_string(actions.size()) + "\r\n" + extra;
  for (size_t i = 0; i < actions.size(); ++i) {
    const std::string b = "btn[" + std::to_string(i) + "]";
    text += b + ".Action=" + actions[i] + "\r\n";
    text += b + ".Position=" + std::to_string(i * 100) + ",0,0\r\n";
    text += b + ".HitSize=0,0,100,50\r\n";
  }
  return text;
}

class MenuTest : public ::testing::Test {
protected:
  // No quick slot holds a game until a test saves one.
  MenuTest() { host.quickSave = false; }
  void WriteLayout(const std::string& text, const char* name = "System/Menu/Layout.dat") { dir.Write(name, text); }
  void Open(std::string_view scriptLayout = {}) {
    display.SetSize(8, 8);
    menu.Open(scriptLayout, display);
  }
  int32_t Click(int32_t index, int32_t elapsedMs = 0) {
    TScreenInput input;
    // x = index * 100 + 10 and y 10 land inside that button's 100 x 50 hit box.
    input.X = index * 100 + 10;
    input.Y = 10;
    input.Moved = true;
    input.Button = TScreenInput::kLeftButton;
    return menu.Update(elapsedMs, input);
  }
  int32_t Idle(int32_t elapsedMs) { return menu.Update(elapsedMs, {}); }

  test::TTempDir dir;
  test::TInFolder inFolder{dir.Path()};
  FakeHost host;
  TVelMenu menu{host};
  TARGB8888 display;
};

TEST_F(MenuTest, ClickGivesItsResultWhenTheClickPauseHasAddedUp) {
  WriteLayout(Layout({"cancel", "Save"}, "ClickMuteTime=300\r\n"));
  Open();
  ASSERT_EQ(menu.ButtonCount(), 2);
  // The click is accepted, but its result waits for the 300 ms pause: 100 + 199 = 299 is short,
  // and the next 1 ms completes it.
  EXPECT_EQ(Click(1), 0);
  EXPECT_EQ(Idle(100), 0);
  EXPECT_EQ(Idle(199), 0);
  EXPECT_EQ(Idle(1), static_cast<int32_t>(MenuResult::Save));
}

// A layout is read only up to the size of a settings file: one larger is
// left unread, and the screen opens with its defaults.
TEST_F(MenuTest, ALayoutLargerThanASettingsFileIsNotRead) {
  const int64_t limit = WholeFileLimit(TWholeFileKind::Settings);
  const struct {
    const char* name;
    int64_t size;
    int32_t buttons;
  } cases[] = {{"System/Menu/Limit.dat", limit, 1}, {"System/Menu/Over.dat", limit + 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLayout(Layout({"save"}), c.name);
    // The layout text is padded with zero bytes up to the tested size, exactly the limit or one
    // byte more.
    std::filesystem::resize_file(dir.Path() / c.name, static_cast<uintmax_t>(c.size));
    // The layout name is passed as the script layout, so the padded file is the one read.
    Open(c.name);
    EXPECT_EQ(menu.ButtonCount(), c.buttons);
    menu.Close();
  }
}

TEST_F(MenuTest, BeginMuteTimeIgnoresInputAfterOpening) {
  WriteLayout(Layout({"log"}, "BeginMuteTime=50\r\n"));
  Open();
  // This is 10 ms into the 50 ms begin pause, so the click is ignored.
  EXPECT_EQ(Click(0, 10), 0);
  EXPECT_EQ(Idle(0), 0);
  EXPECT_EQ(Click(0, 40), 0);
  // 10 + 40 = 50 ms ends the pause, and the click's result follows on the next update.
  EXPECT_EQ(Idle(0), static_cast<int32_t>(MenuResult::Log));
}

TEST_F(MenuTest, CancelInputsCloseAfterEndMuteTime) {
  WriteLayout(Layout({"save"}, "EndMuteTime=200\r\n"));
  for (const bool rightButton : {true, false}) {
    Open();
    TScreenInput input;
    if (rightButton)
      input.Button = TScreenInput::kRightButton;
    else
      input.Cancel = true;
    EXPECT_EQ(menu.Update(0, input), 0);
    // Cancelling hides the buttons at once; the Cancel result waits until 150 + 50 = 200 ms.
    EXPECT_FALSE(menu.Button(0).Visible());
    EXPECT_EQ(Idle(150), 0);
    EXPECT_EQ(Idle(50), static_cast<int32_t>(MenuResult::Cancel));
    menu.Close();
  }
}

TEST_F(MenuTest, OpeningAgainWithTheSameLayoutFindsTheButtons) {
  WriteLayout(Layout({"save", "load"}));
  Open();
  EXPECT_EQ(menu.ButtonCount(), 2);
  menu.Close();
  EXPECT_FALSE(menu.IsOpen());
  Open();
  ASSERT_EQ(menu.ButtonCount(), 2);
  EXPECT_EQ(Click(1), 0);
  EXPECT_EQ(Idle(0), static_cast<int32_t>(MenuResult::Load));
}

TEST_F(MenuTest, ScriptLayoutNameReplacesTheMenusOwn) {
  WriteLayout(Layout({"save"}));
  WriteLayout(Layout({"save", "load", "log"}), "extra.txt");
  Open("extra.txt");
  EXPECT_EQ(menu.ButtonCount(), 3);
}

TEST_F(MenuTest, MissingLayoutGivesAnEmptyMenuThatCancels) {
  Open();
  // Without a layout file the menu has no parts and no pause, and a right click cancels on the
  // next update.
  EXPECT_EQ(menu.ButtonCount(), 0);
  EXPECT_EQ(menu.ImageCount(), 0);
  EXPECT_EQ(menu.MuteRemaining(), 0);
  TScreenInput input;
  input.Button = TScreenInput::kRightButton;
  EXPECT_EQ(menu.Update(0, input), 0);
  EXPECT_EQ(Idle(0), static_cast<int32_t>(MenuResult::Cancel));
}

TEST_F(MenuTest, PartCountsAreClamped) {
  for (const auto& [text, buttons] : std::vector<std::pair<std::string, int32_t>>{
           {"ButtonCount=-5\r\nImageCount=-1\r\n", 0},
           {"ButtonCount=2147483647\r\n", TVelMenu::kMaxParts},
       }) {
    WriteLayout(text);
    Open();
    // Negative counts become 0, and the largest int becomes kMaxParts.
    EXPECT_EQ(menu.ButtonCount(), buttons) << text;
    EXPECT_EQ(menu.ImageCount(), 0) << text;
    menu.Close();
  }
}

TEST_F(MenuTest, LockedButtonsGiveNoResult) {
  host.locks.insert(MenuLock::Save);
  WriteLayout(Layout({"save", "quickload"}));
  Open();
  EXPECT_TRUE(menu.Button(0).Locked());
  // The fixture's quickSave = false locks quickload, just as the Save bit locks save.
  EXPECT_TRUE(menu.Button(1).Locked());
  EXPECT_EQ(Click(0), 0);
  EXPECT_EQ(Click(1), 0);
  // Locked buttons produce no result, even after an idle update.
  EXPECT_EQ(Idle(0), 0);
  menu.Close();
  host.locks.erase(MenuLock::Save);
  host.quickSave = true;
  Open();
  // This opening sees the changed host, so both buttons are open.
  EXPECT_FALSE(menu.Button(0).Locked());
  EXPECT_FALSE(menu.Button(1).Locked());
}

TEST_F(MenuTest, ValueButtonShowsAndTogglesTheVariable) {
  host.ints["flag"] = 1;
  WriteLayout(Layout({"value:flag", "value:missing"}));
  Open();
  EXPECT_TRUE(menu.Button(0).Checked());
  EXPECT_TRUE(menu.Button(1).Locked());
  // A value click flips the variable between 1 and 0, updates the checked mark and gives no
  // result.
  EXPECT_EQ(Click(0), 0);
  EXPECT_EQ(host.ints["flag"], 0);
  EXPECT_FALSE(menu.Button(0).Checked());
  Idle(0);
  EXPECT_EQ(Click(0), 0);
  EXPECT_EQ(host.ints["flag"], 1);
  EXPECT_TRUE(menu.Button(0).Checked());
  EXPECT_EQ(Idle(0), 0);
}

TEST_F(MenuTest, ScriptButtonRunsItsLabelAndStaysOpen) {
  WriteLayout(Layout({"script:@@extra"}));
  Open();
  EXPECT_EQ(Click(0), 0);
  EXPECT_EQ(Idle(0), 0);
  // The label is handed to the host unchanged, and the menu stays open with no result.
  EXPECT_EQ(host.labels, std::vector<std::string>{"@@extra"});
}

// Sounds go nowhere: only the channels the parts are given matter.
class TSilentSound final : public TAnimationSound {
public:
  void LoadEffect(int32_t, std::string_view, const TMemoryStream&) override {}
  void SetEffectVolume(int32_t, int32_t) override {}
  void PlayEffect(int32_t, bool) override {}
  void StopEffect(int32_t) override {}
  float VoiceLevel(int32_t) override { return 0; }
};

TEST_F(MenuTest, PartsPlayTheirMotionSoundsOnTheLastEffectChannelAtFullVolume) {
  TSilentSound sound;
  // This menu is given the sound object and 16 channels; both the button and the image report
  // channel 14 and volume 255.
  TVelMenu sounding(host, TImageOwner{&sound, 16, 15, nullptr});
  WriteLayout(Layout({"save"}, "ImageCount=1\r\n"));
  display.SetSize(8, 8);
  sounding.Open({}, display);
  ASSERT_EQ(sounding.ButtonCount(), 1);
  EXPECT_EQ(sounding.Button(0).SoundChannel(), 14);
  EXPECT_EQ(sounding.Button(0).SoundVolume(), 255);
  ASSERT_EQ(sounding.ImageCount(), 1);
  EXPECT_EQ(sounding.Image(0).SoundChannel(), 14);
}

} // namespace
} // namespace vel
