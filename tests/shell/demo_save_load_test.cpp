#include "imaging/image/argb_image.h"
#include "shell/demo_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::RunVel;

// The replay skips the opening movie at frame 30, saves the first line's
// scene in slot 1 on the save screen (two clicks on the slot, the second
// ending at frame 273), quick saves at frame 281, reads on to the next line at
// 301, loads slot 1 from the load screen (back in the game at frame 394) and
// ends on the save screen at frame 431.
TEST(DemoSaveLoad, SavesOnTheScreenQuickSavesAndLoadsTheSceneBack) {
  test::TTempDir dir;
  const fs::path game = dir.Path() / "game";
  test::CopyDemo(game);
  const fs::path input = fs::path(VEL_SOURCE_DIR) / "examples" / "demo" / "save_load_input.txt";
  const std::string png = (dir.Path() / "end.png").string();
  const std::string hashes = (dir.Path() / "hashes.txt").string();
  ASSERT_EQ(RunVel({"--headless", "--frames", "431", "--png", png, "--frame-hashes", hashes, "--input", input.string(),
                    game.string()}),
            0);
  EXPECT_FALSE(fs::exists(game / "ERRORLOG.txt"));
  EXPECT_TRUE(fs::is_regular_file(game / "SaveData" / "SaveData1.svd"));
  EXPECT_TRUE(fs::is_regular_file(game / "SaveData" / "QuickSaveData0.svd"));

  std::map<int, std::string> frames;
  std::istringstream lines(ReadBytes(hashes));
  for (std::string hash; lines;) {
    int frame = 0;
    if (lines >> frame >> hash) frames[frame] = hash;
  }
  ASSERT_EQ(frames.size(), 431u);
  // The scene after the load is the scene just after the save, and the line
  // read in between had changed it.
  EXPECT_EQ(frames[394], frames[274]);
  EXPECT_NE(frames[351], frames[274]);

  TARGB8888 frame;
  ASSERT_TRUE(test::LoadFrame(png, frame));
  const auto pixel = [&](int32_t x, int32_t y) { return frame.Store()->Row(y)[x] & 0xFFFFFF; };
  // Bright text pixels in a rectangle.
  const auto text = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    int count = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        const uint32_t c = pixel(x, y);
        count += (c >> 16 & 255) > 200 && (c >> 8 & 255) > 200 && (c & 255) > 200 ? 1 : 0;
      }
    return count;
  };
  EXPECT_EQ(pixel(124, 40), 0x303848u) << "slot 0 is empty: the no-data picture";
  EXPECT_NE(pixel(124, 160), 0x303848u) << "slot 1 shows its thumbnail";
  EXPECT_EQ(pixel(210, 184), 0xC53E28u) << "the newest-save marker on slot 1";
  EXPECT_GT(text(216, 260, 62, 94), 0) << "slot 0's number";
  EXPECT_EQ(text(300, 424, 62, 94), 0) << "no date in the empty slot 0";
  EXPECT_GT(text(300, 424, 182, 214), 50) << "the save date in slot 1";
}

} // namespace
} // namespace vel
