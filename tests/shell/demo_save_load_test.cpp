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
// scene in slot 1 on the save screen (two clicks on the slot, back in the game
// at frame 274, where the save's notice shows for a second and a half), quick
// saves at frame 381, reads on to the next line at 401, loads slot 1 from the
// load screen (back in the game at frame 494) and ends on the save screen at
// frame 631.
TEST(DemoSaveLoad, SavesOnTheScreenQuickSavesAndLoadsTheSceneBack) {
  test::TTempDir dir;
  const fs::path game = dir.Path() / "game";
  fs::copy(fs::path(VEL_BINARY_DIR) / "demo", game, fs::copy_options::recursive);
  const fs::path input = fs::path(VEL_SOURCE_DIR) / "examples" / "demo" / "save_load_input.txt";
  const std::string png = (dir.Path() / "end.png").string();
  const std::string hashes = (dir.Path() / "hashes.txt").string();
  ASSERT_EQ(RunVel({"--headless", "--frames", "631", "--png", png, "--frame-hashes", hashes, "--input", input.string(),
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
  ASSERT_EQ(frames.size(), 631u);
  // The scene after the load is the scene after the save, once the save's
  // notice has gone, and the line read in between had changed it.
  EXPECT_EQ(frames[590], frames[370]);
  EXPECT_NE(frames[451], frames[370]);
  EXPECT_NE(frames[274], frames[370]) << "the notice after the save";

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
  EXPECT_EQ(pixel(124, 92), 0x303848u) << "slot 0 is empty: the no-data picture";
  EXPECT_NE(pixel(320, 92), 0x303848u) << "slot 1 shows its thumbnail";
  EXPECT_EQ(pixel(360, 197), 0xC03020u) << "the newest-save badge on slot 1";
  EXPECT_GT(text(40, 100, 186, 206), 20) << "slot 0's number";
  EXPECT_GT(text(236, 290, 186, 206), 20) << "slot 1's number, beside its badge";
  EXPECT_EQ(text(90, 200, 206, 228), 0) << "no date in the empty slot 0";
  EXPECT_GT(text(236, 380, 206, 228), 50) << "the save date in slot 1";
}

} // namespace
} // namespace vel
