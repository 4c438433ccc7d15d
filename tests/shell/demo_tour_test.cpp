#include "imaging/image/argb_image.h"
#include "shell/demo_run.h"
#include "support/ogg_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <fstream>
#include <string>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;
using test::Loudness;
using test::VoiceShare;

// The sample game's tour, replayed by the vel program without a display from
// examples/demo/tour_input.txt. The replay skips the opening movie and types
// the heroine's name (frame 30), reads the voiced line away (271), opens the
// system menu with a right click at the choice (391), the backlog from it
// (421), clicks the voiced line there to hear it again (451), leaves (491) and
// chooses the hill (531); it opens the menu again (650), the save screen from
// it (670), saves slot 1 (695, 705; the save's notice shows), quick saves with
// F5 (720; the quick save's notice), reads on to the ending's line (740),
// opens the menu (830), the load screen from it (850), loads slot 1 (875, 885)
// and reads on to the ending's line (920). From the menu (960) it quick loads
// the first row of the list (980), and opens the configuration (1020, 1040),
// where the music goes down to 3 of 10; then it reads the ending again to its
// fade to black (1070), the last click by the gamepad's first button (1130)
// with the gamepad on. The music fades out with the picture, and a moment
// after the game goes back to its start: its opening movie.
class DemoTour : public ::testing::Test {
protected:
  // Runs the tour (or the replay `input` when it is given) for `frames`
  // frames in a fresh copy of the game, with `outputs` ("--png", file, ...);
  // the exit status, -1 when it did not run.
  int Run(int frames, const std::vector<std::string>& outputs, const std::string& input = {}) {
    const fs::path game = dir_.Path() / ("game" + std::to_string(++runs_));
    test::CopyDemo(game);
    test::SetConfigKey(game, "UseGamePad", "1");
    if (!input.empty()) std::ofstream(game / "tour_input.txt", std::ios::trunc) << input;
    std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames)};
    args.insert(args.end(), outputs.begin(), outputs.end());
    args.push_back("--input");
    args.push_back((game / "tour_input.txt").string());
    args.push_back(game.string());
    const int status = test::RunVel(std::move(args));
    errorLogs_ += fs::exists(game / "ERRORLOG.txt") ? 1 : 0;
    return status;
  }
  // The frame shown after `frames` frames of the tour (or of `input`).
  void Shot(int frames, TARGB8888& frame, const std::string& input = {}) {
    const std::string png = (dir_.Path() / ("shot" + std::to_string(runs_) + ".png")).string();
    ASSERT_EQ(Run(frames, {"--png", png}, input), 0);
    ASSERT_TRUE(test::LoadFrame(png, frame)) << frames;
  }
  test::TTempDir dir_;
  int runs_ = 0;
  int errorLogs_ = 0;
};

uint32_t Pixel(const TARGB8888& frame, int32_t x, int32_t y) { return frame.Store()->Row(y)[x]; }

int Channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 255); }

// Pixels in [x0, x1) x [y0, y1) that pass `test`.
template <class Test> int Count(const TARGB8888& frame, int32_t x0, int32_t x1, int32_t y0, int32_t y1, Test test) {
  int n = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) n += test(Pixel(frame, x, y)) ? 1 : 0;
  return n;
}

// The save screen's amber and the load screen's sky blue, and the border of
// the notice after a save.
constexpr uint32_t kSaveColour = 0xF0A040;
constexpr uint32_t kLoadColour = 0x60B8F0;
constexpr uint32_t kNoticeColour = 0x80FF80;

bool Yellow(uint32_t c) { return Channel(c, 16) > 220 && Channel(c, 8) > 200 && Channel(c, 0) < 160; }
bool White(uint32_t c) { return Channel(c, 16) > 220 && Channel(c, 8) > 220 && Channel(c, 0) > 220; }

// The message window's text: which pixels inside its frame are drawn in the
// text's colours (the scene under the window moves as she breathes).
std::vector<bool> WindowText(const TARGB8888& frame) {
  std::vector<bool> text;
  for (int32_t y = 354; y < 454; ++y)
    for (int32_t x = 40; x < 580; ++x) text.push_back(White(Pixel(frame, x, y)) || Yellow(Pixel(frame, x, y)));
  return text;
}

// The strongest voice share of the tenths of a second from `from` to `to`.
double MostVoice(const std::vector<int16_t>& samples, double from, double to) {
  double most = 0;
  for (double t = from; t < to; t += 0.1) most = std::max(most, VoiceShare(samples, t, t + 0.1));
  return most;
}

constexpr int kFrames = 1250;
constexpr double kFrameSeconds = 0.017;

TEST_F(DemoTour, TheWholeTourReplaysTheSameTwiceAndEndsInBlack) {
  std::vector<std::string> hashes;
  for (const char* run : {"1", "2"}) {
    const std::string name = (dir_.Path() / run).string();
    ASSERT_EQ(Run(kFrames, {"--frame-hashes", name + ".txt", "--wav", name + ".wav", "--png", name + ".png"}), 0);
    hashes.push_back(test::ReadBytes(name + ".txt"));
  }
  EXPECT_EQ(std::count(hashes[0].begin(), hashes[0].end(), '\n'), kFrames);
  EXPECT_EQ(hashes[0], hashes[1]);
  EXPECT_EQ(test::ReadBytes(dir_.Path() / "1.wav"), test::ReadBytes(dir_.Path() / "2.wav"));
  EXPECT_EQ(errorLogs_, 0);
  EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "game1" / "SaveData" / "SaveData1.svd"));
  EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "game1" / "SaveData" / "QuickSaveData0.svd"));

  TARGB8888 last;
  ASSERT_TRUE(test::LoadFrame((dir_.Path() / "1.png").string(), last));
  for (const auto& [x, y] : {std::pair{320, 100}, std::pair{60, 400}, std::pair{600, 460}})
    EXPECT_EQ(Pixel(last, x, y), 0xFF000000u) << "the ending faded out to black at " << x << "," << y;

  // What is heard: the movie's tone until its skip, the music, the voiced
  // line after the skipped movie, and the same voice again from the backlog
  // at frame 451.
  const std::vector<int16_t> samples = test::ReadWavSamples(dir_.Path() / "1.wav");
  ASSERT_GT(samples.size(), static_cast<size_t>(kFrames * kFrameSeconds * 44100) * 2 - 2000);
  const double scene = 31 * kFrameSeconds;
  const double replay = 451 * kFrameSeconds;
  EXPECT_GT(test::ToneShare(samples, 0.1, 0.4, 515, 530), 0.8) << "the movie's tone before the click";
  EXPECT_GT(Loudness(samples, scene + 3.0, scene + 3.5), 2000) << "the music";
  EXPECT_GT(MostVoice(samples, scene + 0.5, scene + 3.0), 0.5) << "the voiced line";
  EXPECT_LT(MostVoice(samples, replay - 1.0, replay - 0.1), 0.1) << "no voice before the click in the backlog";
  EXPECT_GT(MostVoice(samples, replay + 0.1, replay + 2.0), 0.3) << "the voice replayed from the backlog";
  // The configuration's music slider at 3 of 10, from frame 1040 on, until
  // the ending's last click fades the music out with the picture.
  const double full = Loudness(samples, 100 * kFrameSeconds, 250 * kFrameSeconds);
  const double lowered = Loudness(samples, 1050 * kFrameSeconds, 1125 * kFrameSeconds);
  EXPECT_LT(lowered, 0.45 * full) << "the music, lowered in the configuration";
  EXPECT_GT(lowered, 0.15 * full) << "the music, still heard";
  EXPECT_LT(Loudness(samples, 1230 * kFrameSeconds, kFrames * kFrameSeconds), 1.0) << "silence on the black";
}

TEST_F(DemoTour, TheScreensOnTheWayShowTheirButtonsTextAndThumbnail) {
  // The opening movie, full screen before the click that skips it.
  TARGB8888 movie;
  ASSERT_NO_FATAL_FAILURE(Shot(20, movie));
  for (const auto& [x, y] : {std::pair{4, 4}, std::pair{320, 240}, std::pair{635, 475}})
    EXPECT_NE(Pixel(movie, x, y), 0xFF000000u) << "the movie's picture at " << x << "," << y;

  // The menu opened at the choice, the pointer on its backlog button.
  TARGB8888 menu;
  ASSERT_NO_FATAL_FAILURE(Shot(416, menu));
  EXPECT_EQ(Pixel(menu, 220, 320), 0xFFFFE080u) << "the backlog button, bright under the pointer";
  EXPECT_EQ(Pixel(menu, 220, 40), 0xFF8090B0u) << "the save button, plain";
  EXPECT_EQ(Pixel(menu, 280, 340), 0xFFFFFFFFu) << "the backlog button's label";

  // The first line: the name typed in the name dialog on the name plate above
  // the window, three characters in the speaker's colour where the default
  // name has two; the line itself does not repeat it.
  TARGB8888 first;
  ASSERT_NO_FATAL_FAILURE(Shot(250, first));
  EXPECT_GT(Count(first, 40, 80, 308, 334, Yellow), 50) << "the typed name";
  EXPECT_GT(Count(first, 80, 100, 308, 334, Yellow), 10) << "its third character";
  EXPECT_EQ(Count(first, 40, 580, 354, 454, Yellow), 0) << "no name in the window";

  // The backlog opened from the menu: its scroll bar's thumb at the top and
  // the voice icon before the speaker's line.
  TARGB8888 backlog;
  ASSERT_NO_FATAL_FAILURE(Shot(440, backlog));
  EXPECT_EQ(Pixel(backlog, 612, 30), 0xFFFFE080u) << "the thumb";
  EXPECT_EQ(Pixel(backlog, 22, 52), 0xFF80FF80u) << "the voice icon";

  // The hill's line, the speaker's name in her colour on the name plate and
  // the line in white.
  TARGB8888 hill;
  ASSERT_NO_FATAL_FAILURE(Shot(640, hill));
  EXPECT_GT(Count(hill, 40, 110, 308, 334, Yellow), 50) << "the speaker's name";
  EXPECT_GT(Count(hill, 40, 420, 360, 400, White), 300) << "her line";

  // The save screen: its title in amber, slot 1 still empty, the back button
  // labelled.
  TARGB8888 save;
  ASSERT_NO_FATAL_FAILURE(Shot(690, save));
  EXPECT_EQ(Pixel(save, 38, 18) & 0xFFFFFFu, kSaveColour) << "the S of SAVE";
  EXPECT_EQ(Pixel(save, 320, 92) & 0xFFFFFFu, 0x303848u) << "slot 1: the no-data picture";
  EXPECT_GT(Count(save, 528, 608, 436, 466, White), 40) << "BACK on the back button";

  // Back in the game after the save, and after the quick save: a notice at
  // the top right.
  TARGB8888 saved;
  ASSERT_NO_FATAL_FAILURE(Shot(722, saved));
  EXPECT_EQ(Pixel(saved, 405, 30) & 0xFFFFFFu, kNoticeColour) << "the save's notice";
  TARGB8888 quickSaved;
  ASSERT_NO_FATAL_FAILURE(Shot(735, quickSaved));
  EXPECT_EQ(Pixel(quickSaved, 405, 30) & 0xFFFFFFu, kNoticeColour) << "the quick save's notice";

  // The ending's line, read after the saves: narration, with no speaker and
  // no name plate; the notice has faded out.
  TARGB8888 ending;
  ASSERT_NO_FATAL_FAILURE(Shot(820, ending));
  EXPECT_EQ(Count(ending, 28, 212, 304, 340, Yellow), 0);
  EXPECT_GT(Count(ending, 40, 420, 360, 400, White), 300);
  EXPECT_NE(Pixel(ending, 405, 30) & 0xFFFFFFu, kNoticeColour);
  EXPECT_EQ(Pixel(ending, 600, 456), 0xFFFFE080u) << "the wait marker of the finished line";

  // The load screen: its title in sky blue, slot 0 empty, slot 1 with the
  // thumbnail of the hill's scene, its number and date beside its
  // newest-save badge.
  TARGB8888 load;
  ASSERT_NO_FATAL_FAILURE(Shot(870, load));
  EXPECT_EQ(Pixel(load, 34, 30) & 0xFFFFFFu, kLoadColour) << "the L of LOAD";
  EXPECT_NE(Pixel(load, 38, 18) & 0xFFFFFFu, kSaveColour);
  EXPECT_EQ(Pixel(load, 124, 92) & 0xFFFFFFu, 0x303848u) << "slot 0: the no-data picture";
  EXPECT_NE(Pixel(load, 320, 92) & 0xFFFFFFu, 0x303848u) << "slot 1: its thumbnail";
  EXPECT_EQ(Pixel(load, 360, 197) & 0xFFFFFFu, 0xC03020u) << "the newest-save badge on slot 1";
  EXPECT_GT(Count(load, 236, 290, 186, 206, White), 20) << "slot 1's number, left of the badge";
  EXPECT_GT(Count(load, 236, 380, 206, 228, White), 50) << "slot 1's date";
  EXPECT_EQ(Count(load, 90, 200, 206, 228, White), 0) << "no date in the empty slot 0";
  // Opened from the menu, the screen shows the game under it, not the menu:
  // between the title and the slots the sky's shades, not the flat box of the
  // menu's save button.
  std::set<uint32_t> shades;
  for (int32_t y = 60; y < 70; ++y)
    for (int32_t x = 230; x < 410; ++x) shades.insert(Pixel(load, x, y));
  EXPECT_GT(shades.size(), 3u);

  // Loaded, the hill's line stands in the window again.
  TARGB8888 loaded;
  ASSERT_NO_FATAL_FAILURE(Shot(900, loaded));
  EXPECT_TRUE(WindowText(loaded) == WindowText(hill));
  EXPECT_FALSE(WindowText(loaded) == WindowText(ending));

  // Read on to the ending's line, then quick loaded from the list: the hill's
  // line again, as F5 saved it.
  TARGB8888 readOn;
  ASSERT_NO_FATAL_FAILURE(Shot(950, readOn));
  EXPECT_TRUE(WindowText(readOn) == WindowText(ending));
  TARGB8888 quickLoaded;
  ASSERT_NO_FATAL_FAILURE(Shot(1010, quickLoaded));
  EXPECT_TRUE(WindowText(quickLoaded) == WindowText(hill));

  // After the ending's fade to black, the game goes back to its start: the
  // opening movie again.
  TARGB8888 again;
  ASSERT_NO_FATAL_FAILURE(Shot(1340, again));
  for (const auto& [x, y] : {std::pair{4, 4}, std::pair{320, 240}, std::pair{635, 475}})
    EXPECT_NE(Pixel(again, x, y), 0xFF000000u) << "the movie's picture at " << x << "," << y;
  EXPECT_EQ(errorLogs_, 0);
}

// Without a mouse: Return skips the movie, the name is typed, Return reads on,
// the arrow keys move the pointer to a choice (up to the sea, then down to the
// hill) and Return picks it, Escape opens the system menu and closes it, and
// Return reads the ending to its fade to black.
TEST_F(DemoTour, TheKeyboardAlonePlaysItThrough) {
  const std::string keys = "30 key 13\n30 type ヒカリ\n271 key 13\n400 key 38\n410 key 40\n420 key 13\n"
                           "540 key 27\n570 key 27\n600 key 13\n700 key 13\n";
  TARGB8888 hill;
  ASSERT_NO_FATAL_FAILURE(Shot(640, hill));
  TARGB8888 chosen;
  ASSERT_NO_FATAL_FAILURE(Shot(530, chosen, keys));
  EXPECT_TRUE(WindowText(chosen) == WindowText(hill)) << "the hill's line";
  TARGB8888 menu;
  ASSERT_NO_FATAL_FAILURE(Shot(555, menu, keys));
  EXPECT_EQ(Pixel(menu, 220, 40), 0xFF8090B0u) << "the menu's save button";
  TARGB8888 end;
  ASSERT_NO_FATAL_FAILURE(Shot(820, end, keys));
  EXPECT_EQ(Pixel(end, 320, 100), 0xFF000000u);
  EXPECT_EQ(errorLogs_, 0);
}

} // namespace
} // namespace vel
