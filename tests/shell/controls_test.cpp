#include "engine_fixture.h"

#include "objects/image_scroll_bar.h"

namespace vel {
namespace {

using test::EngineTest;

TEST_F(EngineTest, GameScriptsMakeWorkingScrollBars) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\var,bar,b\n\\scp,b\n\\mv,10\n\\v,4\n\\clk\n"}});
  Frames(2);
  engine_->GameScript().ExecuteCommand("\\?v");
  EXPECT_EQ(Text("ResultInt[0]"), "4");
  engine_->GameScript().ExecuteCommand("\\?mv");
  EXPECT_EQ(Text("ResultInt[0]"), "10");
  EXPECT_TRUE(ErrorLogLines().empty());
}

} // namespace
} // namespace vel
