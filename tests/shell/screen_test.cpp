/*
 * Tests the screen side of the engine, first on a bare TVelGraphic and then through a booted
 * engine. The bare tests cover background colour, screen size limits and thumbnails. The engine
 * tests cover the background and effect script commands, fades and freezes as seen in the device's
 * 800-pixel-wide frame, row uploads, a lost back buffer and the scene-skip picture.
 */
#include "engine_fixture.h"

#include "base/error_log.h"
#include "base/stream.h"
#include "objects/vel_graphic.h"
#include "shell/engine_graphic.h"
#include "imaging/abmp_fixtures.h"

namespace vel {
namespace {

using test::EngineTest;

TEST(Graphic, BackgroundColourIsOpaqueAndFillsTheFrame) {
  TVelGraphic graphic;
  graphic.SetScreenSize(64, 48);
  // The colour is given without alpha. The getter and the drawn frame both show it with the alpha
  // byte forced to 0xFF, and Reset returns it to opaque black.
  graphic.SetBackColor(0x00336699);
  EXPECT_EQ(graphic.BackColor(), 0xFF336699u);
  graphic.DrawFrame(false, 65535);
  EXPECT_EQ(graphic.CurrentScreen().Store()->Row(47)[63], 0xFF336699u);
  graphic.Reset();
  EXPECT_EQ(graphic.BackColor(), 0xFF000000u);
}

TEST(Graphic, ScreenSizesOutsideThePictureLimitsKeepTheScreen) {
  TVelGraphic graphic;
  // Zero, negative and too large sizes are each ignored, so the screen keeps its starting 800x600.
  for (auto [w, h] : {std::pair{0, 600}, {800, -1}, {16385, 10}, {10, 20000}}) {
    graphic.SetScreenSize(w, h);
    EXPECT_EQ(graphic.CurrentScreen().GetWidth(), 800) << w << "x" << h;
    EXPECT_EQ(graphic.CurrentScreen().GetHeight(), 600) << w << "x" << h;
  }
}

TEST(Graphic, ThumbnailScalesTheWholeScreen) {
  TVelGraphic graphic;
  graphic.SetScreenSize(80, 60);
  // The left half of the 80x60 screen is filled red and the rest shows the blue background. A
  // thumbnail scaled from the whole screen therefore has red at its bottom-left and blue at its
  // top-right.
  graphic.DrawList().AddFill(0, 0, 40, 60, 100, 0, 0xFFFF0000, 1);
  graphic.SetBackColor(0x0000FF);
  graphic.DrawFrame(false, 65535);
  const TPixelStore thumbnail = graphic.MakeThumbnail(8, 6);
  ASSERT_EQ(thumbnail.width, 8);
  ASSERT_EQ(thumbnail.height, 6);
  EXPECT_EQ(thumbnail.Row(5)[0], 0xFFFF0000u);
  EXPECT_EQ(thumbnail.Row(0)[7], 0xFF0000FFu);
  // Empty, negative and oversized thumbnail sizes give a thumbnail with no pixels.
  for (auto [w, h] : {std::pair{0, 6}, {8, 0}, {-3, 4}, {20000, 20000}}) {
    EXPECT_TRUE(graphic.MakeThumbnail(w, h).pixels.empty()) << w << "x" << h;
  }
}

class EngineScreen : public EngineTest {
protected:
  uint32_t FramePixel(int x, int y) const { return device_.Frame()[static_cast<size_t>(y) * 800 + x]; }
};

TEST_F(EngineScreen, TheBackgroundCommandSetsTheFrameTheFormAndTheQuery) {
  // 3368601 is 0x336699. The frame shows it opaque, \?bg answers 0xFF336699 in ResultInt[0], and
  // the window's colour holds the same three channels in the opposite byte order.
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,eff\n\\bg,3368601\n\\?bg\n\\clk\n"}});
  Frames(4);
  EXPECT_EQ(FramePixel(0, 0), 0xFF336699u);
  EXPECT_EQ(FramePixel(799, 599), 0xFF336699u);
  EXPECT_EQ(engine_->GameScript().Evaluate("ResultInt[0]").integer, static_cast<int32_t>(0xFF336699u));
  EXPECT_EQ(window_.color, 0x02996633u);
}

TEST_F(EngineScreen, EffectCommandsDriveTheTransitionsAndAnswerTheirQueries) {
  struct Case {
    const char* lines;
    TransitionType type;
    int32_t priority;
    int32_t result; // ResultInt[0] after the lines; -1: not asked
    size_t errors; // lines in the error log: the message and its position
  };
  const Case cases[] = {
      {"\\fdi,500,0", TransitionType::FadeIn, 65535, -1, 0},
      {"\\fdi,500,1,\"rule.bmp\",40", TransitionType::RuleIn, 40, -1, 0},
      {"\\fdo,500,3,\"rule.bmp\"", TransitionType::RuleOut, 65535, -1, 0},
      {"\\fdo,500,0", TransitionType::FadeOut, 65535, -1, 0},
      {"\\fdo,300,2,-16777216,1,12", TransitionType::ColorFade, 12, -1, 0},
      {"\\fdi,300,7", TransitionType::None, 65535, -1, 0},
      {"\\fdi,500,0\n\\i", TransitionType::None, 65535, -1, 0},
      {"\\c,1\n\\?c", TransitionType::Freeze, 65535, 1, 0},
      {"\\c,1\n\\c,0\n\\?c", TransitionType::None, 65535, 0, 0},
      {"\\cc,1", TransitionType::None, 65535, -1, 0},
      {"\\mb,1\n\\?mb", TransitionType::None, 65535, 1, 0},
      {"\\sc,3\n\\?sc", TransitionType::None, 65535, 3, 0},
      {"\\sc,16", TransitionType::None, 65535, -1, 2},
      {"\\dc,14\n\\?dc", TransitionType::None, 65535, 14, 0},
      {"\\dc,-1", TransitionType::None, 65535, -1, 2},
  };
  // One blank 800x600 picture serves as rule.bmp for every case that names it, across all the
  // boots.
  TARGB8888 rule;
  rule.SetSize(800, 600);
  TMemoryStream bmp;
  rule.SaveToStream(&bmp);
  folder_.Write("rule.bmp", std::string(bmp.Bytes().begin(), bmp.Bytes().end()));
  for (const Case& c : cases) {
    Boot({{"StartUp.s", std::string("@@reset\n@@top\n\\scp,eff\n") + c.lines + "\n\\clk\n"}});
    Frames(2);
    TVelGraphic& graphic = *engine_->GameScript().Graphic().Transitions();
    EXPECT_EQ(graphic.Type(), c.type) << c.lines;
    EXPECT_EQ(graphic.Priority(), c.priority) << c.lines;
    if (c.result >= 0) {
      EXPECT_EQ(engine_->GameScript().Evaluate("ResultInt[0]").integer, c.result) << c.lines;
    }
    // A rejected value such as \sc,16 or \dc,-1 logs two lines; every other case logs none.
    EXPECT_EQ(ErrorLogLines().size(), c.errors) << c.lines;
  }
}

TEST_F(EngineScreen, AColourFadeAndAFreezeShowOnTheDisplay) {
  // Fade to black, freeze, change the scene: the player sees black, then the new scene.
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,eff\n\\bg,16711680\n\\fdo,100,2,-16777216,0\n\\wait,300\n"
                      "\\c,1\n\\bg,65280\n\\wait,100\n\\fdi,100,2,0,0\n\\clk\n"}});
  Frames(2);
  // 16711680 is opaque red, and the fade to black has only just begun, so the red channel is still
  // near full.
  EXPECT_GT((FramePixel(400, 300) >> 16) & 0xFF, 250u);
  Frames(14);
  // The fade has ended in -16777216, which is opaque black. The freeze keeps it showing while the
  // background becomes green (65280), until the fade in reveals it.
  EXPECT_EQ(FramePixel(400, 300), 0xFF000000u);
  Frames(30);
  EXPECT_EQ(FramePixel(400, 300), 0xFF00FF00u);
}

TEST_F(EngineScreen, UnchangedFramesUploadNothingButAModeChangeShowsTheWholeFrame) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  Frames(6);
  const int64_t before = device_.RowsUploaded();
  Frames(2);
  EXPECT_EQ(device_.RowsUploaded(), before);
  // After two frames with no change uploaded no rows, a screen mode change makes the next frame
  // upload all 600 rows and clears the mode-changed flag.
  pack_.ApplyScreenMode();
  Frames(1);
  EXPECT_EQ(device_.RowsUploaded() - before, 600);
  EXPECT_FALSE(pack_.ModeChanged());
}

TEST_F(EngineScreen, ALostBackBufferIsRestoredOnlyWhileTheWindowIsActive) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  Frames(2);
  // The next lock of the back buffer fails. While the window is inactive, Paint presents nothing.
  // Once the window is active, Paint flips again and the window is not terminated.
  device_.FailNextLock();
  window_.active = false;
  const int32_t flips = device_.FlipCount();
  engine_->Paint();
  EXPECT_EQ(device_.FlipCount(), flips);
  window_.active = true;
  engine_->Paint();
  EXPECT_GT(device_.FlipCount(), flips);
  EXPECT_EQ(window_.terminated, 0);
}

TEST_F(EngineScreen, TheSceneSkipPictureLoadsWhenTheGameHasOne) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  EXPECT_FALSE(engine_->GameScript().SceneSkipImage().HasMotion("main"));

  using namespace test;
  // A one-layer ABMP with a 10x6 green picture, written to the scene-skip path, makes the next
  // boot load a motion named main without logging any error.
  TABMPSpec spec = OneMotion({Layer({Key(0)})});
  spec.width = 10;
  spec.height = 6;
  spec.pictures.push_back({"skip", 0, BmpBytes(10, 6, 0xFF00FF00)});
  const Bytes abmp = WriteABMP(spec);
  folder_.Write("System/SceneSkip/SceneSkip.b", std::string(abmp.begin(), abmp.end()));
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  EXPECT_TRUE(engine_->GameScript().SceneSkipImage().HasMotion("main"));
  EXPECT_TRUE(ErrorLogLines().empty());
}

} // namespace
} // namespace vel
