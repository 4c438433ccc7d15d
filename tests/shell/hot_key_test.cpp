#include "shell/engine_fixture.h"

#include "platform/input_events.h"

namespace vel::test {
namespace {

// A left click bound by the script's hot-key object reaches the click wait;
// a disabled list leaves the next wait alone.
TEST_F(EngineTest, AClickBoundAsAHotKeyEndsAClickWaitUntilTheKeysAreDisabled) {
  SystemInputQueue().TakeAll();
  Boot({{"StartUp.s", "@@reset\n@@top\n"
                      "\\gvar,int,passed\n"
                      "\\gvar,int,disabled\n"
                      "\\var,skey,keys\n"
                      "\\scp,keys\n"
                      "\\a,65537,\"\",\"click\",0\n"
                      "\\clk\n"
                      "\\cal,passed=1\n"
                      "\\lk,1\n"
                      "\\?lk\n"
                      "\\cal,disabled=ResultInt[0]\n"
                      "\\clk\n"
                      "\\cal,passed=2\n"},
        {"SysStartUp.s", "@@top\n"}});
  const auto click = [&] {
    Click(10, 10);
    Frames(2);
  };
  Frames(30);
  EXPECT_EQ(Text("passed"), "0");
  click();
  EXPECT_EQ(Text("passed"), "1");
  EXPECT_EQ(Text("disabled"), "1");
  click();
  EXPECT_EQ(Text("passed"), "1") << "a disabled list passes no click";
}

} // namespace
} // namespace vel::test
