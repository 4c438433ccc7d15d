#include "engine_fixture.h"

#include <stdexcept>

namespace vel {
namespace {

using test::EngineTest;

// The game counts its steps in "n"; "\halt" asks to stop and "\fail" throws
// as a failed pack read does.
class Overlays : public EngineTest {
protected:
  void BootCounting(const std::string& topLines) {
    Boot({{"StartUp.s", "@@reset\n@@top\n\\gvar,int,n\n\\cal,n=n+1\n" + topLines + "\\cal,n=n+1\n\\clk\n"}}, false);
    TScriptCommandSet& commands = engine_->GameScript().Commands();
    commands.General = [standard = commands.General](TVelScript& script, int32_t code, TArgumentList& arguments) {
      if (code == CommandCodeOf("halt")) {
        script.SetSystemRequest(ScriptRequest::Stop);
        return true;
      }
      if (code == CommandCodeOf("fail")) throw std::runtime_error("pack read failed");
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

  Frames(5);
  EXPECT_EQ(engine_->Overlay(), TOverlayState::ScriptError);
  EXPECT_EQ(Steps(), 1);
  EXPECT_FALSE(ErrorRaised);

  engine_->Reset();
  EXPECT_EQ(engine_->Overlay(), TOverlayState::None);
  EXPECT_TRUE(ErrorLogLines().empty());
}

TEST_F(Overlays, TheErrorShowsOverAHeldColourFade) {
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
  EXPECT_TRUE(slots_.Drew(Sjis("[位置]") + engine_->GameScript().Reader().GetPositionText()));
}

TEST_F(Overlays, AnExceptionInAFrameIsLoggedAndShownNotFatal) {
  BootCounting("\\fail\n");
  Frames(5);
  EXPECT_EQ(engine_->Overlay(), TOverlayState::ScriptError);
  ASSERT_FALSE(ErrorLogLines().empty());
  EXPECT_NE(ErrorLogLines()[0].find("pack read failed"), std::string::npos);
  Frames(2);
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

} // namespace
} // namespace vel
