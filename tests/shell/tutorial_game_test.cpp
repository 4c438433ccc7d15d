#include "imaging/image/argb_image.h"
#include "shell/demo_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;

// The tutorial's game (examples/tutorial, docs/tutorial.md), played by the vel
// program without a display from examples/tutorial/play_input.txt: Start on
// the title (frame 100), two lines read (330, 440), the choice with the
// pointer on its first button (520), the menu (540), the save screen (570)
// and a save in the first slot (600, 620); the first choice (660) wipes into
// the lamp room; the menu (880), the load screen (900) and the first slot
// loaded (930, 950) bring the choice back, whose second button (1000) fades
// into the night; the ending read (1210, 1340) fades out, the credits roll up
// the screen (1406 to 1640) and the game goes back to the title, where Quit
// (1810) ends the game.
class TutorialGame : public ::testing::Test {
protected:
  // Runs the replay for `frames` frames in a fresh copy of the game as built
  // (its packs and the shipped settings), with `outputs` ("--png", file, ...);
  // the exit status.
  int Run(int frames, const std::vector<std::string>& outputs) {
    const fs::path game = dir_.Path() / ("game" + std::to_string(++runs_));
    const fs::path built = fs::path(VEL_BINARY_DIR) / "tutorial" / "GameData";
    fs::create_directories(game / "GameData" / "System");
    for (const char* pack : {"data0.pack", "data0.hash"}) fs::copy_file(built / pack, game / "GameData" / pack);
    fs::copy_file(Source() / "data" / "System" / "etc" / "Config.txt", game / "GameData" / "System" / "config.txt");
    std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames)};
    args.insert(args.end(), outputs.begin(), outputs.end());
    args.insert(args.end(), {"--input", (Source() / "play_input.txt").string(), game.string()});
    const int status = test::RunVel(std::move(args));
    if (fs::exists(game / "ERRORLOG.txt")) ++errorLogs_;
    return status;
  }
  static fs::path Source() { return fs::path(VEL_SOURCE_DIR) / "examples" / "tutorial"; }
  // The frame shown after `frames` frames of the replay.
  void Shot(int frames, TARGB8888& frame) {
    const std::string png = (dir_.Path() / ("shot" + std::to_string(frames) + ".png")).string();
    ASSERT_EQ(Run(frames, {"--png", png}), 0) << frames;
    ASSERT_TRUE(test::LoadFrame(png, frame)) << frames;
  }
  void TearDown() override { EXPECT_EQ(errorLogs_, 0) << "a run wrote ERRORLOG.txt"; }

  test::TTempDir dir_;
  int runs_ = 0;
  int errorLogs_ = 0;
};

uint32_t Pixel(const TARGB8888& frame, int32_t x, int32_t y) { return frame.Store()->Row(y)[x]; }
int Red(uint32_t c) { return static_cast<int>(c >> 16 & 255); }
int Green(uint32_t c) { return static_cast<int>(c >> 8 & 255); }
int Blue(uint32_t c) { return static_cast<int>(c & 255); }

// Pixels in [x0, x1) x [y0, y1) that pass `test`.
int Count(const TARGB8888& frame, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
          const std::function<bool(uint32_t)>& test) {
  int n = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) n += test(Pixel(frame, x, y)) ? 1 : 0;
  return n;
}
// The speaker's name, and the gold of the newest save's mark and of the save screen's title.
bool Gold(uint32_t c) { return Red(c) > 220 && Green(c) > 190 && Blue(c) < 160; }
bool White(uint32_t c) { return Red(c) > 220 && Green(c) > 220 && Blue(c) > 220; }
// The sky of the night shore and of the lamp room's windows.
bool Night(uint32_t c) { return Blue(c) > Red(c) + 20 && Red(c) < 60; }
// The dusk sky above the lighthouse: more red than blue.
bool Dusk(uint32_t c) { return Red(c) > 120 && Red(c) > Blue(c); }
// The load screen's title.
bool PaleBlue(uint32_t c) { return Blue(c) > 220 && Green(c) > 180 && Red(c) < 180; }

// Whether the two frames are the same in [x0, x1) x [y0, y1).
bool SameArea(const TARGB8888& a, const TARGB8888& b, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      if (Pixel(a, x, y) != Pixel(b, x, y)) return false;
  return true;
}

std::vector<std::string> HashLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
  return lines;
}

TEST_F(TutorialGame, ThePlayEndsBackAtTheTitleWhereQuitEndsTheGame) {
  const fs::path hashes = dir_.Path() / "hashes.txt";
  ASSERT_EQ(Run(2000, {"--frame-hashes", hashes.string()}), 0);
  const std::vector<std::string> frames = HashLines(hashes);
  ASSERT_GT(frames.size(), 1810u);
  EXPECT_LT(frames.size(), 1830u) << "Quit ends the game";
  EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "game1" / "SaveData" / "SaveData0.svd"));
  // The title as it stood before Start, and again after the ending: "@@reset"
  // deleted everything the play made.
  EXPECT_NE(frames[0], frames[95]) << "the title fades in from black";
  EXPECT_EQ(frames[95], frames[99]);
  EXPECT_EQ(frames[1800], frames[95]) << "back at the title";
  EXPECT_NE(frames[1320], frames[95]) << "the ending";
}

TEST_F(TutorialGame, TheTitleShowsTheNameAndTwoButtonsOverTheNightShore) {
  TARGB8888 title;
  ASSERT_NO_FATAL_FAILURE(Shot(95, title));
  EXPECT_TRUE(Night(Pixel(title, 320, 20))) << "the night sky";
  EXPECT_GT(Count(title, 150, 490, 80, 130, White), 1000) << "the game's name";
  for (const int32_t top : {300, 356}) {
    EXPECT_GT(Count(title, 200, 440, top, top + 44, [](uint32_t c) { return Blue(c) > 160 && Red(c) > 100; }), 400)
        << "the border of the button at " << top;
    EXPECT_GT(Count(title, 260, 380, top + 6, top + 38, White), 60) << "the label of the button at " << top;
  }
  EXPECT_EQ(Count(title, 20, 620, 340, 470, Gold), 0) << "no message window";
}

TEST_F(TutorialGame, TheStoryShowsItsSpeakerAndLetsThePlayerChoose) {
  // The first line: the speaker's name in gold over the line in white, in the
  // window over the shore at dusk.
  TARGB8888 first;
  ASSERT_NO_FATAL_FAILURE(Shot(320, first));
  EXPECT_TRUE(Dusk(Pixel(first, 320, 200))) << "the sky at dusk";
  EXPECT_GT(Count(first, 40, 100, 352, 380, Gold), 30) << "the speaker";
  EXPECT_EQ(Count(first, 40, 600, 380, 440, Gold), 0);
  EXPECT_GT(Count(first, 40, 600, 380, 440, White), 400) << "the line";

  // The choice: two buttons labelled in white, the one under the pointer with
  // its gold border.
  TARGB8888 choice;
  ASSERT_NO_FATAL_FAILURE(Shot(530, choice));
  EXPECT_GT(Count(choice, 200, 440, 110, 154, Gold), 300) << "the first button, under the pointer";
  EXPECT_EQ(Count(choice, 200, 440, 166, 210, Gold), 0) << "the second button";
  EXPECT_GT(Count(choice, 220, 420, 116, 148, White), 100) << "the first label";
  EXPECT_GT(Count(choice, 220, 420, 172, 204, White), 100) << "the second label";
  EXPECT_GT(Count(choice, 40, 100, 352, 380, Gold), 30) << "the speaker asks";
}

TEST_F(TutorialGame, EachChoiceLeadsToItsSceneThroughATransition) {
  // The wipe from the lamp outward: the lamp room in the middle, the shore
  // at dusk still at the edges.
  TARGB8888 wipe, lamp, night;
  ASSERT_NO_FATAL_FAILURE(Shot(700, wipe));
  EXPECT_TRUE(White(Pixel(wipe, 320, 170))) << "the lamp";
  EXPECT_TRUE(Dusk(Pixel(wipe, 610, 250))) << "the dusk sky at the edge";
  ASSERT_NO_FATAL_FAILURE(Shot(860, lamp));
  EXPECT_TRUE(White(Pixel(lamp, 320, 170)));
  EXPECT_TRUE(Night(Pixel(lamp, 560, 250))) << "the night in the lamp room's window";
  EXPECT_GT(Count(lamp, 40, 100, 352, 380, Gold), 30) << "the speaker";

  // Loaded back at the choice, the other button fades into the night shore.
  ASSERT_NO_FATAL_FAILURE(Shot(1190, night));
  EXPECT_TRUE(Night(Pixel(night, 320, 20)));
  EXPECT_FALSE(White(Pixel(night, 320, 170))) << "no lamp room";
  EXPECT_GT(Count(night, 40, 100, 352, 380, Gold), 30) << "the speaker";
  EXPECT_FALSE(SameArea(lamp, night, 40, 600, 380, 440)) << "each choice has its own line";
}

TEST_F(TutorialGame, TheMenuSavesAndLoadsTheGame) {
  TARGB8888 choice, menu, save, load, loaded;
  ASSERT_NO_FATAL_FAILURE(Shot(530, choice));
  // The menu over the dimmed game: its three buttons on the right.
  ASSERT_NO_FATAL_FAILURE(Shot(555, menu));
  EXPECT_LT(Red(Pixel(menu, 100, 200)), Red(Pixel(choice, 100, 200))) << "the game, dimmed";
  for (const int32_t top : {40, 104, 168})
    EXPECT_GT(Count(menu, 440, 600, top + 10, top + 38, White), 60) << "the label of the button at " << top;

  // The save screen: its gold title and three empty slots.
  ASSERT_NO_FATAL_FAILURE(Shot(590, save));
  EXPECT_GT(Count(save, 70, 170, 24, 60, Gold), 200) << "SAVE";
  EXPECT_EQ(Count(save, 70, 170, 24, 60, PaleBlue), 0);
  for (const int32_t top : {110, 220, 330})
    EXPECT_GT(Count(save, 236, 440, top + 6, top + 38, White), 60) << "the text of the slot at " << top;

  // The load screen: its pale blue title, the first slot with the thumbnail
  // of the saved choice and the mark of the newest save.
  ASSERT_NO_FATAL_FAILURE(Shot(920, load));
  EXPECT_GT(Count(load, 70, 170, 24, 60, PaleBlue), 200) << "LOAD";
  EXPECT_EQ(Count(load, 70, 170, 24, 60, Gold), 0);
  EXPECT_FALSE(SameArea(load, save, 70, 198, 84, 180)) << "the thumbnail of the save";
  EXPECT_TRUE(SameArea(load, save, 70, 198, 194, 290)) << "the second slot, still empty";
  EXPECT_GT(Count(load, 420, 460, 110, 154, Gold), 100) << "the mark of the newest save";

  // Loaded: the choice again, as it was saved.
  ASSERT_NO_FATAL_FAILURE(Shot(990, loaded));
  EXPECT_TRUE(SameArea(loaded, choice, 20, 620, 340, 470)) << "the window";
  EXPECT_TRUE(Dusk(Pixel(loaded, 320, 250)));
  EXPECT_GT(Count(loaded, 220, 420, 172, 204, White), 100) << "the second button";
}

TEST_F(TutorialGame, TheEndingFadesOutAndTheCreditsRollUp) {
  TARGB8888 ending, faded, rolling, rolled;
  ASSERT_NO_FATAL_FAILURE(Shot(1320, ending));
  EXPECT_EQ(Count(ending, 40, 100, 352, 380, Gold), 0) << "the narration has no speaker";
  EXPECT_GT(Count(ending, 40, 600, 352, 400, White), 400) << "the last lines";
  EXPECT_GT(Count(ending, 270, 370, 425, 450, White), 60) << "THE END";
  ASSERT_NO_FATAL_FAILURE(Shot(1403, faded));
  EXPECT_EQ(Count(faded, 0, 640, 0, 480, [](uint32_t c) { return (c & 0xFFFFFF) != 0; }), 0) << "all black";

  // The camera slides the credits from below the screen (y 480) to y 140 in
  // 4 seconds: half-way through they stand half-way up, and then higher.
  const auto top = [](const TARGB8888& frame) {
    for (int32_t y = 0; y < 480; ++y)
      if (Count(frame, 0, 640, y, y + 1, White) > 0) return y;
    return 480;
  };
  ASSERT_NO_FATAL_FAILURE(Shot(1523, rolling));
  EXPECT_NEAR(top(rolling), 312, 6) << "half-way";
  EXPECT_GT(Count(rolling, 200, 440, 312, 340, White), 300) << "the game's name";
  ASSERT_NO_FATAL_FAILURE(Shot(1600, rolled));
  EXPECT_NEAR(top(rolled), 201, 6) << "further up";
}

} // namespace
} // namespace vel
