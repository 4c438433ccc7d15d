#include "docs/doc_tables.h"
#include "script/reader/regex_binding.h"
#include "shell/engine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// The blocks fenced as ```vel on a page, each as its lines.
std::vector<std::string> ScriptBlocks(const std::string& page) {
  std::vector<std::string> blocks;
  std::istringstream lines(DocPage(page));
  std::string block;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (!inside && line == "```vel") {
      inside = true;
      block.clear();
    } else if (inside && line == "```") {
      inside = false;
      blocks.push_back(block);
    } else if (inside) {
      block += line + "\n";
    }
  }
  return blocks;
}

// Each script block of the pages runs in the sample game, whose pictures and
// sounds it may use, in place of its StartUp.s: it must reach its end without
// a line in the error log.
class DocExamples : public EngineTest {
protected:
  DocExamples() {
    SystemConfig.ScreenWidth = 640;
    SystemConfig.ScreenHeight = 480;
    fs::copy(fs::path(VEL_BINARY_DIR) / "as-built" / "demo" / "GameData", folder_.Path() / "GameData", fs::copy_options::recursive);
  }
  // The regular-expression library, as the program loads it at start.
  static void SetUpTestSuite() { ASSERT_TRUE(LoadBregExpDLL("DLL\\BREGEXP.dll")); }
};

TEST_F(DocExamples, EveryScriptBlockRunsToItsEndWithoutAnError) {
  int run = 0;
  for (const char* page : {"commands.md", "markup.md", "layouts.md", "keys.md", "errors.md", "assets.md", "headless.md",
                           "guide.md"}) {
    for (const std::string& block : ScriptBlocks(page)) {
      SCOPED_TRACE(std::string(page) + ":\n" + block);
      BuildPack(folder_.Path() / "GameData", 15,
                {{"StartUp.s", Sjis("@@reset\n@@top\n" + block + "\\gvar,int,DocExampleEnd\n\\cal,DocExampleEnd=1\n\\clk\n")}});
      ResetErrorLog();
      ErrorRaised = false;
      BootPacks();
      Frames(300);
      std::vector<std::string> errors;
      for (const std::string& line : ErrorLogLines()) errors.push_back(SjisToUtf8(line).value_or(line));
      EXPECT_EQ(errors, std::vector<std::string>{});
      EXPECT_EQ(Text("DocExampleEnd"), "1");
      ++run;
    }
  }
  EXPECT_GT(run, 0);
}

} // namespace
} // namespace vel::test
