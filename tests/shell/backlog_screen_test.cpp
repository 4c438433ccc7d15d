#include "engine_fixture.h"

#include "script/commands/log_backlog.h"

namespace vel {
namespace {

using test::EngineTest;

class BacklogScreen : public EngineTest {
protected:
  void Press(int key) {
    SystemInputQueue().Push(TInputEvent::KeyDown(key));
    Frames(1);
    SystemInputQueue().Push(TInputEvent::KeyUp(key));
    Frames(1);
  }
};

// The engine reads no input for 300 ms after its start: the tests wait longer
// before they press keys.
TEST_F(BacklogScreen, ShowsTheStoresLinesUntilEscape) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\lk,0\n\\wait,100\n\\h\n\\clk\n"}});
  auto& store = dynamic_cast<TLogDataBacklog&>(engine_->GameScript().Backlog());
  store.Add("hello", "", 0, 255, 0, 0, "");
  Frames(20);
  ASSERT_EQ(engine_->Mode(), TEngineMode::Backlog);
  EXPECT_TRUE(slots_.Drew("hello"));
  Press(vk::Escape);
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

// The wheel turned down at the bottom leaves the backlog with
// WheelDownReturnGame, and only scrolls without it.
TEST_F(BacklogScreen, WheelDownAtTheBottomReturnsToTheGameWhenTheLayoutSaysSo) {
  for (const bool returnGame : {false, true}) {
    folder_.Write("System/Log/Layout.dat",
                  std::string("DefaultViewCount=1\r\n") + (returnGame ? "WheelDownReturnGame=1\r\n" : ""));
    Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\lk,0\n\\wait,100\n\\h\n\\clk\n"}});
    auto& store = dynamic_cast<TLogDataBacklog&>(engine_->GameScript().Backlog());
    store.Add("one", "", 0, 255, 0, 0, "");
    store.Add("two", "", 0, 255, 0, 0, "");
    Frames(20);
    ASSERT_EQ(engine_->Mode(), TEngineMode::Backlog) << returnGame;
    SystemInputQueue().Push(TInputEvent::Wheel(-120));
    Frames(2);
    EXPECT_EQ(engine_->Mode(), returnGame ? TEngineMode::GameScript : TEngineMode::Backlog) << returnGame;
  }
}

// A hot key bound to the menu opens it, and pressing it again closes it.
TEST_F(BacklogScreen, TheMenuHotKeyClosesTheMenuItOpened) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\var,skey,keys\n\\scp,keys\n\\a,77,\"\",\"menu\",0\n\\scp,sys\n\\lk,0\n"
                      "@@idle\n\\clk\n\\go,\"@@idle\"\n"}});
  Frames(20);
  ASSERT_EQ(engine_->Mode(), TEngineMode::GameScript);
  Press('M');
  ASSERT_EQ(engine_->Mode(), TEngineMode::Menu);
  Frames(2);
  Press('M');
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

} // namespace
} // namespace vel
