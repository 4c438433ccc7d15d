/*
 * Tests TPadMenu on its own. Open reads ButtonN, Speed and DeadZone lines into action boxes and
 * two slider positions, the setters change them, and Save writes them back. Each test writes the
 * file into its own temporary folder first.
 */
#include "shell/pad_menu.h"

#include "platform/sjis.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vel {
namespace {

constexpr const char* kFile = "GameData\\System\\config_pad.txt";

class PadMenu : public ::testing::Test {
protected:
  // Opens the form over a file holding `text`.
  void OpenWith(std::string_view text) {
    dir_.Write("GameData/System/config_pad.txt", text);
    menu.Open(kFile);
  }
  std::string Saved() {
    EXPECT_TRUE(menu.Save(kFile));
    return dir_.Read("GameData/System/config_pad.txt");
  }
  // The file with sixteen buttons set as given (others "0") after some leading lines.
  static std::string Buttons(std::initializer_list<std::pair<int, const char*>> set) {
    // Button1 to Button16 in order, each "0" unless a pair names it; a later pair for the same
    // number wins.
    std::string text;
    for (int n = 1; n <= 16; ++n) {
      std::string value = "0";
      for (const auto& [k, v] : set)
        if (k == n) value = v;
      text += "Button" + std::to_string(n) + "=" + value + "\r\n";
    }
    return text;
  }

  test::TTempDir dir_;
  test::TInFolder in_{dir_.Path()};

public:
  TPadMenu menu;
};

TEST_F(PadMenu, TheLowestButtonWithAnActionShowsInItsBox) {
  // Of Button3 and Button7, both -1, box 0 shows the lower, 3; Button2=-7 shows in box 4, and
  // nothing fills box 1.
  OpenWith("Button7=-1\r\nButton3=-1\r\nButton2=-7\r\nButton5=65\r\nSpeed=800\r\nDeadZone=30\r\n");
  EXPECT_EQ(menu.Box(0), 3);
  EXPECT_EQ(menu.Box(1), 0);
  EXPECT_EQ(menu.Box(4), 2);
  EXPECT_EQ(menu.SpeedPosition(), 8);
  EXPECT_EQ(menu.DeadZonePosition(), 3);
  EXPECT_EQ(menu.SpeedText(), "(800pix/sec)");
  EXPECT_EQ(menu.DeadZoneText(), "30 " + Sjis("％"));
}

TEST_F(PadMenu, EachButtonServesOneAction) {
  OpenWith("Button1=-1\r\nButton2=-2\r\n");
  // Moving button 2 into box 0 empties box 1, which held it; setting a box to 0 means no button
  // and takes nothing from box 0.
  menu.SetBox(0, 2);
  EXPECT_EQ(menu.Box(0), 2);
  EXPECT_EQ(menu.Box(1), 0);
  menu.SetBox(3, 0);
  menu.SetBox(4, 0);
  EXPECT_EQ(menu.Box(0), 2);
}

TEST_F(PadMenu, SlidersRoundHalvesToEvenAndSaveTheirPositions) {
  // Speed 460 rounds to 5, 450 goes to the even 4, 550 to 6, and an unreadable value falls back to
  // 4; 30 stays at the lowest position, 1, and saves as 100. DeadZone 25 rounds to 2; empty or
  // missing gives 1.
  const struct {
    const char* file;
    int speedPosition, deadZonePosition;
    const char* savedSpeed;
  } cases[] = {
      {"Speed=460\r\n", 5, 1, "Speed=500"},
      {"Speed=450\r\n", 4, 1, "Speed=400"},
      {"Speed=550\r\nDeadZone=25\r\n", 6, 2, "Speed=600"},
      {"Speed=abc\r\nDeadZone=\r\n", 4, 1, "Speed=400"},
      {"Speed=30\r\n", 1, 1, "Speed=100"},
  };
  for (const auto& c : cases) {
    OpenWith(c.file);
    EXPECT_EQ(menu.SpeedPosition(), c.speedPosition) << c.file;
    EXPECT_EQ(menu.DeadZonePosition(), c.deadZonePosition) << c.file;
    EXPECT_NE(Saved().find(std::string(c.savedSpeed) + "\r\n"), std::string::npos) << c.file;
  }
}

TEST_F(PadMenu, SavingWithNoActionsWritesSixteenZeros) {
  OpenWith("");
  EXPECT_EQ(Saved(), Buttons({}) + "Speed=400\r\nDeadZone=10\r\n");
}

TEST_F(PadMenu, SavingKeepsKeyboardButtonsAndOtherLines) {
  // Lines the menu does not use stay in place and Button lines are rewritten where they stand,
  // with keyboard value 1089 kept; missing Button lines follow in number order, before Speed and
  // DeadZone.
  OpenWith("; mine\r\nButton4=-2\r\nButton5=1089\r\nButton6=-1\r\n");
  menu.SetBox(0, 1);
  EXPECT_EQ(menu.Box(1), 4);
  menu.SetBox(1, 0);
  const std::string saved = Saved();
  EXPECT_EQ(saved, "; mine\r\nButton4=0\r\nButton5=1089\r\nButton6=0\r\nButton1=-1\r\nButton2=0\r\nButton3=0\r\n"
                   "Button7=0\r\nButton8=0\r\nButton9=0\r\nButton10=0\r\nButton11=0\r\nButton12=0\r\n"
                   "Button13=0\r\nButton14=0\r\nButton15=0\r\nButton16=0\r\nSpeed=400\r\nDeadZone=10\r\n");
}

TEST_F(PadMenu, ResetAsksForTheButtonsButAlwaysResetsTheSliders) {
  for (const bool yes : {true, false}) {
    OpenWith("Button9=-6\r\nSpeed=900\r\nDeadZone=70\r\n");
    menu.ResetMouse(yes);
    EXPECT_EQ(menu.Box(0), yes ? 1 : 0);
    EXPECT_EQ(menu.Box(2), yes ? 3 : 0);
    EXPECT_EQ(menu.Box(3), yes ? 0 : 9);
    EXPECT_EQ(menu.SpeedPosition(), 4);
    EXPECT_EQ(menu.DeadZonePosition(), 1);
  }
}

TEST_F(PadMenu, AMissingFileReadsAsEmptyAndIsMadeOnSave) {
  menu.Open(kFile);
  EXPECT_EQ(menu.Box(0), 0);
  EXPECT_EQ(menu.SpeedPosition(), 4);
  menu.SetBox(0, 2);
  ASSERT_TRUE(menu.Save(kFile));
  EXPECT_EQ(dir_.Read("GameData/System/config_pad.txt"), Buttons({{2, "-1"}}) + "Speed=400\r\nDeadZone=10\r\n");
}

TEST_F(PadMenu, AFileLargerThanSettingsCanBeReadsAsEmpty) {
  const auto path = dir_.Write("GameData/System/config_pad.txt", Buttons({{1, "-1"}}) + "Speed=800\r\n");
  // The file is grown to 2^40 bytes; Open treats it as empty, so the defaults stand.
  std::filesystem::resize_file(path, uintmax_t{1} << 40);
  menu.Open(kFile);
  EXPECT_EQ(menu.Box(0), 0);
  EXPECT_EQ(menu.SpeedPosition(), 4);
}

} // namespace
} // namespace vel
