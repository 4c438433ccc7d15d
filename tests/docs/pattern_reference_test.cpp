#include "script/reader/regex_binding.h"
#include "shell/engine_fixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// The regular-expression patterns of commands.md, run as \bmat and \bsub: the
// first character delimits, brackets close with their partner, and a pattern
// that starts with any other letter than m, s, y or tr, a digit or a space
// matches nothing.
class PatternReference : public EngineTest {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadBregExpDLL("DLL\\BREGEXP.dll")); }
};

TEST_F(PatternReference, ThePatternsOfThePageAnswerAsItSays) {
  const struct {
    std::string command;
    std::string count; // ResultInt[0]
    std::string first; // ResultStr[0]
  } cases[] = {
      {R"x(\bmat,"(\d+)","tel 12")x", "1", "12"},
      {R"x(\bmat,"/tel (\d+)/","tel 12")x", "2", "tel 12"},
      {R"x(\bmat,"#tel#","a tel")x", "1", "tel"},
      {R"x(\bmat,"|tel|","a tel")x", "1", "tel"},
      {R"x(\bmat,"[tel]","a tel")x", "1", "tel"},
      {R"x(\bmat,"m/tel/","a tel")x", "1", "tel"},
      {R"x(\bmat,"/TEL/i","tel 12")x", "1", "tel"},
      {R"x(\bmat,"tel","tel 12")x", "0", ""},
      {R"x(\bmat,"\d+","tel 12")x", "0", ""},
      {R"x(\bmat," 1 ","tel 12")x", "0", ""},
      {R"x(\bspl,"/,\s*/","a, b,c")x", "3", "a"},
      {R"x(\bsub,"s/(\d+)/#$1/g","tel 12 34")x", "0", "tel #12 #34"},
  };
  for (const auto& c : cases) {
    Boot({{"StartUp.s", "@@reset\n@@top\n" + c.command +
                            "\n\\gvar,int,count\n\\cal,count=ResultInt[0]\n\\gvar,str,first\n"
                            "\\cal,first=ResultStr[0]\n\\clk\n"}});
    Frames(2);
    EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{}) << c.command;
    EXPECT_EQ(Text("count"), c.count) << c.command;
    EXPECT_EQ(Text("first"), c.first) << c.command;
  }
}

} // namespace
} // namespace vel::test
