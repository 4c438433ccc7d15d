/*
 * Tests of the overlays the engine shows when a script errors, asks to stop or throws.
 * BootCounting boots without starting, wraps the general command handler so that halt, fail and
 * oom can be used, and then starts the engine. The global n is 1 before the tested lines and 2
 * after them, so Steps() equal to 1 means the game stopped on those lines. Tests check that the
 * overlay holds until Reset, what it draws, and that the frame loop idles.
 */
#include "engine_fixture.h"

#include <new>
#include <stdexcept>

namespace vel {
namespace {

using test::EngineTest;

// The game counts its steps in "n"; "\halt" asks to stop, "\fail" throws
// as a failed pack read does and "\oom" as an allocation that fails.
class Overlays : public EngineTest {
protected:
  void BootCounting(const std::string& topLines) {
    // The false argument keeps the engine from starting, so the handler can be replaced before any
    // script line runs. Start is called only after that.
    Boot({{"StartUp.s", "@@reset\n@@top\n\\gvar,int,n\n\\cal,n=n+1\n" + topLines + "\\cal,n=n+1\n\\clk\n"}}, false);
    TScriptCommandSet& commands = engine_->GameScript().Commands();
    // The previous handler is captured by value, so every other code still reaches it. Returning
    // true marks halt as handled.
    commands.General = [standard = commands.General](TVelScript& script, int32_t code, TArgumentList& arguments) {
      if (code == CommandCodeOf("halt")) {
        script.SetSystemRequest(ScriptRequest::Stop);
        return true;
      }
      if (code == CommandCodeOf("fail")) throw std::runtime_error("pack read failed");
      if (code == CommandCodeOf("oom")) throw std::bad_alloc();
      return standard(script, code, arguments);
    };
    engine_->Start();
  }
  int32_t Steps() { return engine_->GameScript().Evaluate("n").integer; }
  uint32_t FramePixel(int x, int y) const { return device_.Frame()[static_cast<size_t>(y) * 800 + x]; }
};

TEST_F(Overlays, ALoggedErrorStopsTheScriptsUntilReset) {
  BootCounting("\\nosuchcommand\n");
  Frames(5);
  EXPECT_EQ(engine_->Overlay(), TOverlayState::ScriptError);
  EXPECT_EQ(Steps(), 1);
  EXPECT_TRUE(slots_.Drew(Sjis("■スクリプトエラー")));
  ASSERT_FALSE(ErrorLogLines().empty());
  EXPECT_TRUE(slots_.Drew(ErrorLogLines()[0]));
  EXPECT_EQ(FramePixel(21, 101), 0xFFFFFF88u);

  // Five more frames run no script step. ErrorRaised stays false once the overlay has taken the
  // error.
  Frames(5);
  EXPECT_EQ(engine_->Overlay(), TOverlayState::ScriptError);
  EXPECT_EQ(Steps(), 1);
  EXPECT_FALSE(ErrorRaised);

  // Reset clears the overlay and empties the error log.
  engine_->Reset();
  EXPECT_EQ(engine_->Overlay(), TOverlayState::None);
  EXPECT_TRUE(ErrorLogLines().empty());
}

TEST_F(Overlays, TheErrorShowsOverAHeldColourFade) {
  // The long fade-in after the black fade-out keeps the screen black when the unknown command
  // raises the error.
  BootCounting("\\scp,eff\n\\fdo,0,2,$ff000000,0\n\\fdi,100000,2,0,0\n\\nosuchcommand\n");
  Frames(5);
  EXPECT_EQ(engine_->Overlay(), TOverlayState::ScriptError);
  EXPECT_EQ(FramePixel(21, 101), 0xFFFFFF88u);
  EXPECT_EQ(FramePixel(700, 500), 0xFF000000u) << "the screen still shows the fade's black";
}

TEST_F(Overlays, AtMostThirtyOneErrorLinesAreShown) {
  BootCounting("");
  Frames(4);
  for (int i = 0; i < 40; ++i) WriteErrorLog("line " + std::to_string(i));
  ErrorRaised = true;
  Frames(1);
  EXPECT_TRUE(slots_.Drew("line 30"));
  EXPECT_FALSE(slots_.Drew("line 31"));
}

TEST_F(Overlays, NoFrameRunsUnderAnOverlayWhileTheWindowIsInactive) {
  BootCounting("\\nosuchcommand\n");
  Frames(3);
  const uint32_t frames = engine_->FramesInMode();
  // While the window is inactive, each of the 60 clock steps of 21 ms returns Idle. FramesInMode
  // does not grow and no caption is set.
  window_.active = false;
  window_.captions.clear();
  for (int i = 0; i < 60; ++i) {
    clock_.Advance(21);
    EXPECT_EQ(engine_->RunFrame(), TEngineMode::Idle);
  }
  EXPECT_EQ(engine_->FramesInMode(), frames);
  EXPECT_TRUE(window_.captions.empty());
}

TEST_F(Overlays, AStopRequestShowsTheStoppedOverlayWithThePosition) {
  BootCounting("\\halt\n");
  Frames(5);
  EXPECT_EQ(engine_->Overlay(), TOverlayState::Stopped);
  EXPECT_EQ(Steps(), 1);
  EXPECT_TRUE(slots_.Drew(Sjis("■停止中")));
  // The overlay draws the reader's position text after its heading.
  EXPECT_TRUE(slots_.Drew(Sjis("[位置]") + engine_->GameScript().Reader().GetPositionText()));
}

TEST_F(Overlays, AnExceptionInAFrameIsLoggedAndShownNotFatal) {
  BootCounting("\\fail\n");
  Frames(5);
  EXPECT_EQ(engine_->Overlay(), TOverlayState::ScriptError);
  ASSERT_FALSE(ErrorLogLines().empty());
  EXPECT_NE(ErrorLogLines()[0].find("pack read failed"), std::string::npos);
  Frames(2);
  // The exception does not end the game: the mode is still GameScript.
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

// An exception from a script's command is logged once with where the script
// stood, and stops the game as a script error does, until a reset.
TEST_F(Overlays, AnExceptionStopsTheGameAsAScriptErrorDoesUntilAReset) {
  // bad_alloc is logged as "out of memory", and runtime_error is logged with its own message.
  const struct {
    const char* line;
    std::string logged;
  } cases[] = {
      {"\\oom\n", "[ERROR]:out of memory"},
      {"\\fail\n", "[ERROR]:pack read failed"},
  };
  for (const auto& c : cases) {
    // The log and the flag are cleared on each pass because each pass expects exactly two lines.
    ResetErrorLog();
    ErrorRaised = false;
    BootCounting(c.line);
    Frames(5);
    EXPECT_EQ(engine_->Overlay(), TOverlayState::ScriptError) << c.line;
    EXPECT_EQ(Steps(), 1) << c.line;
    ASSERT_EQ(ErrorLogLines().size(), 2u) << c.line;
    EXPECT_EQ(ErrorLogLines()[0], c.logged);
    EXPECT_TRUE(ErrorLogLines()[1].starts_with(Sjis("[位置]:startup.s @@top(5行"))) << ErrorLogLines()[1];
    EXPECT_TRUE(slots_.Drew(c.logged)) << c.line;
    Frames(5);
    // Still two lines after five more frames, so the error was logged only once.
    EXPECT_EQ(ErrorLogLines().size(), 2u) << c.line;
    EXPECT_EQ(Steps(), 1) << c.line;
    // A reset runs the game again, which stops at the same line again.
    engine_->Reset();
    EXPECT_EQ(engine_->Overlay(), TOverlayState::None) << c.line;
    // Reset emptied the log, so its first line now comes from the same line failing again.
    Frames(3);
    ASSERT_FALSE(ErrorLogLines().empty()) << c.line;
    EXPECT_EQ(ErrorLogLines()[0], c.logged);
  }
}

// A menu that throws from its frame.
class TThrowingMenu final : public TEngineMenu {
public:
  // The reference lets the test count how often Update ran.
  explicit TThrowingMenu(int& updates) : updates_(updates) {}
  void Open() override {}
  void Close() override {}
  int32_t Update(int32_t) override {
    ++updates_;
    throw std::bad_alloc();
  }
  void Draw() override {}

private:
  int& updates_;
};

// Outside the scripts too: what threw is not run again until a reset, so the
// log holds one line however long the game stands.
TEST_F(Overlays, AnExceptionOutsideTheScriptsStopsTheFramesItCameFrom) {
  int updates = 0;
  TEngineScreens screens;
  screens.Menu = std::make_unique<TThrowingMenu>(updates);
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\m\n\\clk\n"}}, true, std::move(screens));
  Frames(10);
  // The menu threw on its first update and was not called again in the nine frames after it.
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(engine_->Overlay(), TOverlayState::ScriptError);
  EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{"[ERROR]:out of memory"});
  engine_->Reset();
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
  Frames(3);
  // After Reset the script reopens the menu, so Update runs and throws once more.
  EXPECT_EQ(updates, 2) << "the game runs again after the reset";
}

} // namespace
} // namespace vel
