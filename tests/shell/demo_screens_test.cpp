#include "imaging/image/argb_image.h"
#include "shell/demo_run.h"
#include "support/ogg_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;
using test::Loudness;

// The sample game's screens replayed by the vel program without a display:
// its replay skips the opening movie (frame 30), opens the system menu with a
// right click at the choice (frame 391), points at the backlog button (411),
// opens the backlog (421), scrolls down (431) and back up (437), clicks the
// speaker's line (451) and leaves the backlog (491).
class DemoScreens : public ::testing::Test {
protected:
  void SetUp() override { fs::copy(fs::path(VEL_BINARY_DIR) / "demo", game_, fs::copy_options::recursive); }

  // Runs the replay, or `input` when given, for a number of frames.
  int Run(int frames, const std::string& output, const fs::path& input = {}) {
    std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames)};
    args.push_back(output.ends_with(".wav") ? "--wav" : "--png");
    args.push_back((dir_.Path() / output).string());
    args.push_back("--input");
    args.push_back((input.empty() ? game_ / "screens_input.txt" : input).string());
    args.push_back(game_.string());
    return test::RunVel(std::move(args));
  }
  bool LoadPng(const std::string& name, TARGB8888& frame) { return test::LoadFrame(dir_.Path() / name, frame); }

  test::TTempDir dir_;
  fs::path game_ = dir_.Path() / "game";
};

uint32_t Pixel(const TARGB8888& frame, int32_t x, int32_t y) { return frame.Store()->Row(y)[x]; }

TEST_F(DemoScreens, RightClickOpensTheMenuWithItsButtonsWhereTheLayoutPutsThem) {
  ASSERT_EQ(Run(416, "menu.png"), 0);
  TARGB8888 frame;
  ASSERT_TRUE(LoadPng("menu.png", frame));
  // The buttons in a column, each box's top left corner showing its look: the
  // backlog's under the pointer, the quick load's locked while no quick save
  // exists, the others plain; each with its label in white in the middle.
  struct Button {
    const char* name;
    int32_t top;
    uint32_t border;
  };
  const Button buttons[] = {{"save", 40, 0xFF8090B0u},      {"load", 96, 0xFF8090B0u},
                            {"quick save", 152, 0xFF8090B0u}, {"quick load", 208, 0xFF505050u},
                            {"config", 264, 0xFF8090B0u},    {"backlog", 320, 0xFFFFE080u},
                            {"close", 376, 0xFF8090B0u}};
  for (const Button& button : buttons) {
    EXPECT_EQ(Pixel(frame, 220, button.top), button.border) << button.name;
    int white = 0;
    for (int32_t y = button.top + 17; y < button.top + 31; ++y)
      for (int32_t x = 240; x < 400; ++x) white += Pixel(frame, x, y) == 0xFFFFFFFFu ? 1 : 0;
    EXPECT_GT(white, 60) << "the label of " << button.name;
  }
  // The first stroke of the backlog's "B", two pixels wide from its top to its foot.
  for (int32_t y = 337; y < 351; ++y) EXPECT_EQ(Pixel(frame, 280, y), 0xFFFFFFFFu) << y;
  EXPECT_NE(Pixel(frame, 282, 340), 0xFFFFFFFFu) << "inside the B";
  EXPECT_FALSE(fs::exists(game_ / "ERRORLOG.txt"));
}

TEST_F(DemoScreens, TheMenusBacklogShowsTheLinesWithTheirVoiceIconAndScrollBar) {
  ASSERT_EQ(Run(441, "log.png"), 0);
  TARGB8888 frame;
  ASSERT_TRUE(LoadPng("log.png", frame));
  EXPECT_EQ(Pixel(frame, 612, 30), 0xFFFFE080u) << "the thumb at the top of the bar";
  EXPECT_EQ(Pixel(frame, 604, 300), 0xFF8090B0u) << "the bar's edge";
  EXPECT_EQ(Pixel(frame, 22, 52), 0xFF80FF80u) << "the voice icon before the speaker's line";
  EXPECT_NE(Pixel(frame, 22, 136), 0xFF80FF80u) << "none before the unvoiced question";
  // The speaker's line headed by her name in her colour, the line and the
  // next one in white.
  const auto count = [&](int32_t top, int32_t bottom, auto&& test) {
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = 48; x < 588; ++x) n += test(Pixel(frame, x, y)) ? 1 : 0;
    return n;
  };
  const auto channel = [](uint32_t c, int shift) { return static_cast<int>(c >> shift & 255); };
  const auto yellow = [&](uint32_t c) { return channel(c, 16) > 220 && channel(c, 8) > 200 && channel(c, 0) < 160; };
  const auto white = [&](uint32_t c) { return channel(c, 16) > 220 && channel(c, 8) > 220 && channel(c, 0) > 220; };
  EXPECT_GT(count(24, 72, yellow), 100) << "her name";
  EXPECT_GT(count(24, 72, white), 300) << "her line";
  EXPECT_GT(count(110, 160, white), 150);
  EXPECT_EQ(count(110, 160, yellow), 0);
  // The snapshot under the backlog is the game, not the menu it was opened from.
  EXPECT_NE(Pixel(frame, 220, 320), 0xFFFFE080u);
  // The backdrop hides the game: beside the question, where the choice's
  // second button stands under it, nothing but the backdrop's colour.
  int shown = 0;
  for (int32_t y = 112; y < 150; ++y)
    for (int32_t x = 300; x < 440; ++x) shown += Pixel(frame, x, y) != 0xFF101828u ? 1 : 0;
  EXPECT_EQ(shown, 0);

  // Scrolled down a line, the question comes first.
  ASSERT_EQ(Run(435, "scrolled.png"), 0);
  ASSERT_TRUE(LoadPng("scrolled.png", frame));
  EXPECT_EQ(count(24, 72, yellow), 0);
  EXPECT_GT(count(24, 72, white), 150);
  EXPECT_NE(Pixel(frame, 612, 30), 0xFFFFE080u) << "the thumb has left the top";
}

TEST_F(DemoScreens, ClickingTheSpeakersLineReplaysHerVoice) {
  std::ifstream in(game_ / "screens_input.txt");
  std::ofstream out(dir_.Path() / "no_line_click.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.starts_with("451 ")) out << line << "\n";
  out.close();
  ASSERT_EQ(Run(631, "replayed.wav"), 0);
  ASSERT_EQ(Run(631, "music.wav", dir_.Path() / "no_line_click.txt"), 0);
  const std::vector<int16_t> replayed = test::ReadWavSamples(dir_.Path() / "replayed.wav");
  const std::vector<int16_t> music = test::ReadWavSamples(dir_.Path() / "music.wav");
  ASSERT_GT(replayed.size(), 10u * 44100 * 2);
  ASSERT_EQ(replayed.size(), music.size());
  // The same sound up to the click (frame 451, about 7.7 s in), the voice over
  // the music after it.
  EXPECT_EQ(Loudness(replayed, 5.5, 7.4), Loudness(music, 5.5, 7.4));
  EXPECT_GT(Loudness(replayed, 7.6, 8.6), 1.1 * Loudness(music, 7.6, 8.6));
}

} // namespace
} // namespace vel
