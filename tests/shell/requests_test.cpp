/*
 * Tests engine start-up, reset and the requests a game script sends to the system side. EngineTest
 * boots scripts given as text and steps frames. kStartUp appends "r" in its reset section and "t"
 * at @@top to one string, so the order in which sections ran shows in a single value. The Requests
 * fixture boots a game whose @@top switches to the sys scope and makes one request, beside a
 * system script that sets inMenu when @@menu runs.
 */
#include "engine_fixture.h"
#include "imaging/image/caches.h"

#include "platform/dialogs.h"

namespace vel {
namespace {

using test::EngineTest;

// A menu that counts its openings and closes when asked to.
class TCountingMenu final : public TEngineMenu {
public:
  // Holds a reference to a counter the test owns, so the count stays readable after the menu is
  // moved into the engine's screens.
  explicit TCountingMenu(int& opened) : opened_(opened) {}
  void Open() override { ++opened_; }
  void Close() override {}
  // A nonzero answer on every update is what lets the menu close back to the game in the test
  // without a label.
  int32_t Update(int32_t) override { return 1; }
  void Draw() override {}

private:
  int& opened_;
};

// The game waits at @@top after counting its resets and tops in "trail".
const std::string kStartUp =
    "@@reset\n"
    "\\gvar,str,trail\n"
    "\\cal,trail=trail+\"r\"\n"
    "@@idle\n"
    "\\clk\n"
    "@@top\n"
    "\\cal,trail=trail+\"t\"\n"
    "\\clk\n";

// Sets inMenu to 1 only when the system script runs from @@menu, so the test can see that the
// label was reached.
const std::string kSysStartUp =
    "@@menu\n"
    "\\gvar,int,inMenu\n"
    "\\cal,inMenu=1\n"
    "\\clk\n";

class StartAndReset : public EngineTest {};

// Frame one runs the reset lines, frame two runs the top's, and @@idle's click wait is skipped on
// a fresh start.
TEST_F(StartAndReset, AFreshStartRunsTheResetLinesThenTheTop) {
  Boot({{"StartUp.s", kStartUp}});
  Frames(3);
  EXPECT_EQ(Text("trail"), "rt");
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

// The reset lines run in the first frame and the top's in the second: the
// first picture of the game is not held back a frame between them.
TEST_F(StartAndReset, TheTopRunsInTheFrameAfterTheResetLines) {
  Boot({{"StartUp.s", kStartUp}});
  Frames(1);
  EXPECT_EQ(Text("trail"), "r");
  Frames(1);
  EXPECT_EQ(Text("trail"), "rt");
}

// The \go to @@away ends the reset section without running @@away's lines, so no "a" appears in
// the trail.
TEST_F(StartAndReset, ResetSectionEndsAtItsOwnJump) {
  Boot({{"StartUp.s", "@@reset\n\\gvar,str,trail\n\\cal,trail=\"r\"\n\\go,\"@@away\"\n"
                      "@@away\n\\cal,trail=trail+\"a\"\n\\clk\n@@top\n\\cal,trail=trail+\"t\"\n\\clk\n"}});
  Frames(3);
  EXPECT_EQ(Text("trail"), "rt");
}

// After engine_->Reset(), only "r" is added within four frames: "rt" + "r" = "rtr".
TEST_F(StartAndReset, ALaterResetRunsTheResetLinesOnly) {
  Boot({{"StartUp.s", kStartUp}});
  Frames(4);
  engine_->Reset();
  Frames(4);
  EXPECT_EQ(Text("trail"), "rtr");
}

// The boot runs the reset section once, then @@top's \r runs it again and the game waits at
// @@idle, giving 2.
TEST_F(StartAndReset, AResetRequestFromTheScriptResets) {
  Boot({{"StartUp.s", "@@reset\n\\gvar,int,resets\n\\cal,resets=resets+1\n@@idle\n\\clk\n"
                      "@@top\n\\scp,sys\n\\r\n"}});
  Frames(6);
  EXPECT_EQ(Text("resets"), "2");
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

class Requests : public EngineTest {
protected:
  // A game whose @@top makes one request, then waits.
  void BootWithRequest(const std::string& request, TEngineScreens screens = {}) {
    Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n" + request + "\n\\clk\n"}, {"SysStartUp.s", kSysStartUp}},
         true, std::move(screens));
  }
};

// With a label, the request runs the system script at @@menu instead of opening the menu screen.
TEST_F(Requests, ALabelSendsTheRequestToTheSystemScript) {
  int menuOpened = 0;
  TEngineScreens screens;
  screens.Menu = std::make_unique<TCountingMenu>(menuOpened);
  BootWithRequest("\\m,@@menu", std::move(screens));
  Frames(4);
  EXPECT_EQ(engine_->Mode(), TEngineMode::SystemScript);
  EXPECT_EQ(menuOpened, 0);
  EXPECT_EQ(engine_->SystemScript().Evaluate("inMenu").integer, 1);
}

TEST_F(Requests, WithoutALabelTheMenuOpensAndClosesBackToTheGame) {
  int menuOpened = 0;
  TEngineScreens screens;
  screens.Menu = std::make_unique<TCountingMenu>(menuOpened);
  BootWithRequest("\\m", std::move(screens));
  std::vector<TEngineMode> modes;
  // Modes are recorded frame by frame because Menu mode may last only a single frame before the
  // menu closes.
  for (int i = 0; i < 5; ++i) {
    clock_.Advance(21);
    modes.push_back(engine_->RunFrame());
  }
  EXPECT_NE(std::find(modes.begin(), modes.end(), TEngineMode::Menu), modes.end());
  EXPECT_EQ(menuOpened, 1);
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

// \thrd,1 moves control to the system script at @@menu, and its \thrd,0 hands control back to the
// game.
TEST_F(Requests, SystemScriptCallAndReturn) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\thrd,1,@@menu\n\\clk\n"},
        {"SysStartUp.s", "@@menu\n\\gvar,int,inMenu\n\\cal,inMenu=1\n\\thrd,0\n\\clk\n"}});
  Frames(3);
  EXPECT_EQ(engine_->SystemScript().Evaluate("inMenu").integer, 1);
  Frames(3);
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

// The label is the file's last line, with no newline after it.
TEST_F(Requests, ASystemScriptLabelOnItsLastLineIsReached) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\thrd,1,@@menu\n\\clk\n"},
        {"SysStartUp.s", "@@other\n\\clk\n@@menu"}});
  Frames(3);
  EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{});
  EXPECT_EQ(engine_->Mode(), TEngineMode::SystemScript);
  EXPECT_EQ(engine_->SystemScript().Reader().GetLabelName(), "@@menu");
}

// The call without a label logs one error and the game goes on to set after to 1.
TEST_F(Requests, ASystemScriptCallWithoutALabelIsLoggedAndIgnored) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\thrd,1\n\\gvar,int,after\n\\cal,after=1\n\\clk\n"}});
  Frames(4);
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
  EXPECT_EQ(engine_->Overlay(), TOverlayState::None);
  ASSERT_EQ(ErrorLogLines().size(), 1u);
  EXPECT_EQ(Text("after"), "1");
}

// One 800x600 mode is offered so that the full screen can be entered at boot before \fm is made.
TEST_F(Requests, MinimiseLeavesFullScreenFirst) {
  SystemConfig.FullScreen = 1;
  device_.SetDisplayModes({{800, 600, 32, 0}});
  BootWithRequest("\\fm");
  ASSERT_TRUE(ksgx_.FullScreen());
  Frames(4);
  EXPECT_EQ(window_.minimized, 1);
  EXPECT_FALSE(ksgx_.FullScreen());
}

TEST_F(Requests, QuestionsAreAskedWithTheMessageTableTexts) {
  struct Case {
    std::string request;
    int answer;
    std::string message;
    TEngineMode after;
  };
  // Exit with yes quits, while exit with no and reset with either answer end in GameScript.
  const Case cases[] = {
      {"\\ee", 1, "exit?", TEngineMode::Quit},
      {"\\ee", 0, "exit?", TEngineMode::GameScript},
      {"\\rr", 1, "reset?", TEngineMode::GameScript},
      {"\\rr", 0, "reset?", TEngineMode::GameScript},
  };
  for (const Case& c : cases) {
    MessageTable.SetText("EXIT_Text=exit?\r\nEXIT_Yes=Y\r\nEXIT_no=N\r\nRESET_Text=reset?\r\nRESET_Yes=Y\r\n"
                         "RESET_no=N\r\n");
    TScriptedDialogs dialogs({c.answer});
    BootWithRequest(c.request);
    // Stops as soon as a dialog is shown, after at most six frames.
    for (int i = 0; i < 6 && dialogs.Shown().empty(); ++i) {
      clock_.Advance(21);
      engine_->RunFrame();
    }
    ASSERT_EQ(dialogs.Shown().size(), 1u) << c.request;
    EXPECT_EQ(dialogs.Shown()[0].message, c.message);
    EXPECT_EQ(engine_->Mode(), c.after) << c.request << " " << c.answer;
  }
}

} // namespace
// A configuration command that asks for the settings to be applied: the
// cache limits follow the script's cache size at once.
TEST_F(Requests, ConfigurationChangesAreAppliedOnRequest) {
  // \wait,100 delays the request so the limit can be seen at 0 first. \cs,4000000 then splits into
  // 3000000 for images and 1000000 for wave data.
  Boot({{"StartUp.s", "@@reset\n@@top\n\\wait,100\n\\scp,cfg\n\\cs,4000000\n\\clk\n"}});
  EXPECT_EQ(ARGB8888Cache()->GetLimit(), 0);
  Frames(12);
  EXPECT_EQ(ARGB8888Cache()->GetLimit(), 3000000);
  EXPECT_EQ(WaveDataCache()->GetLimit(), 1000000);
  EXPECT_TRUE(ErrorLogLines().empty());
}

} // namespace vel
