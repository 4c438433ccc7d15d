/*
 * Boots the engine on a one-file game whose StartUp.s makes a widget object, runs two frames, then
 * checks that widget through interpreter queries and the widget API, with nothing in the error
 * log.
 */
#include "engine_fixture.h"

namespace vel {
namespace {

using test::EngineTest;

TEST_F(EngineTest, GameScriptsMakeWorkingScrollBars) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\var,bar,b\n\\scp,b\n\\mv,10\n\\v,4\n\\clk\n"}});
  Frames(2);
  // A query writes its answer to ResultInt[0], which is read back as text.
  engine_->GameScript().ExecuteCommand("\\?v");
  EXPECT_EQ(Text("ResultInt[0]"), "4");
  engine_->GameScript().ExecuteCommand("\\?mv");
  EXPECT_EQ(Text("ResultInt[0]"), "10");
  EXPECT_TRUE(ErrorLogLines().empty());
}

TEST_F(EngineTest, GameScriptsMakeButtonsTheInterpreterReads) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\var,btn,b\n\\scp,b\n\\ui,3\n\\ck,1\n\\clk\n"}});
  Frames(2);
  TVelScript& script = engine_->GameScript();
  const TVelObjectDataCustom* button = script.Objects().Find("0_b,0");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(script.Widgets().ButtonChecked(*button));
  EXPECT_EQ(script.Widgets().ButtonInt(*button, 0), 3);
  EXPECT_TRUE(ErrorLogLines().empty());
}

} // namespace
} // namespace vel
