/*
 * Checks that a message window placed by the script at (100, 50) types "hello" and "world" at
 * message speed 10. It has not drawn the text after 2 frames but has after 30 more. It is white
 * inside its corner and black outside it, and no error is logged.
 */
#include "engine_fixture.h"

namespace vel {
namespace {

using test::EngineTest;

class EngineMessageWindow : public EngineTest {
protected:
  uint32_t FramePixel(int x, int y) const { return device_.Frame()[static_cast<size_t>(y) * 800 + x]; }
};

TEST_F(EngineMessageWindow, ScriptWindowTypesItsTextAndTheMessageWaitEnds) {
  SystemConfig.MessageSpeed = 10;
  Boot({{"StartUp.s", "@@reset\n@@top\n\\var,msg,win\n\\scp,win\n\\p,100,50,0,0\n\\ts,0,0,400,100\n\\e\n"
                      "\\t,{hello}\n\\msg\n\\t,{world}\n\\msg\n\\clk\n"}});
  Frames(2);
  EXPECT_FALSE(slots_.Drew("helloworld"));
  Frames(30);
  EXPECT_TRUE(slots_.Drew("helloworld"));
  EXPECT_EQ(FramePixel(101, 51), 0xFFFFFFFFu);
  EXPECT_EQ(FramePixel(99, 49), 0xFF000000u);
  EXPECT_TRUE(ErrorLogLines().empty());
}

} // namespace
} // namespace vel
