#include "shell/engine_fixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// commands.md: the system variables outlive a run with no sdat command, and
// \svar on a name that exists keeps its value.
class SystemDataReference : public EngineTest {};

TEST_F(SystemDataReference, SystemVariablesOutliveARunWithoutAnySdatCommand) {
  const std::string counter = "@@reset\n@@top\n\\svar,int,plays\n\\cal,plays=plays+1\n\\clk\n";
  for (const char* plays : {"1", "2", "3"}) {
    Boot({{"StartUp.s", counter}});
    Frames(2);
    EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{});
    EXPECT_EQ(Text("plays"), plays);
  }
}

} // namespace
} // namespace vel::test
