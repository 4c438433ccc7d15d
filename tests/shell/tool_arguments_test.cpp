#include "shell/demo_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;

// The engine and every tool of tools/.
std::vector<std::string> Programs() {
  std::vector<std::string> programs = {"vel"};
  for (const auto& entry : fs::directory_iterator(fs::path(VEL_SOURCE_DIR) / "tools"))
    if (entry.is_directory()) programs.push_back(entry.path().filename().string());
  return programs;
}

// `--help` gets the usage on standard output and success; an unknown switch or
// a wrong count of names gets it on standard error and a failure. Whatever the
// arguments, none of these runs writes a file.
TEST(ToolArguments, EveryProgramAnswersHelpAndRefusesWrongArgumentsWithoutWritingAFile) {
  struct Case {
    std::vector<std::string> args;
    bool help;
  };
  const std::vector<std::string> tooMany(8, "x");
  const Case cases[] = {
      {{"--help"}, true},
      {{"out", "--help"}, true},
      {{"--no-such-switch", "out"}, false},
      {tooMany, false},
  };
  for (const std::string& program : Programs()) {
    const std::string usage = "usage: " + program + " ";
    for (const Case& c : cases) {
      const test::TTempDir folder;
      const test::TProgramRun run = test::RunBuilt(program, c.args, {.folder = folder.Path()});
      const std::string label = program + " " + c.args.front() + " (" + std::to_string(c.args.size()) + " arguments)";
      if (c.help) {
        EXPECT_EQ(run.status, 0) << label;
        EXPECT_TRUE(run.out.starts_with(usage)) << label << ": " << run.out;
        EXPECT_EQ(run.err, "") << label;
      } else {
        EXPECT_NE(run.status, 0) << label;
        EXPECT_NE(run.err.find(usage), std::string::npos) << label << ": " << run.err;
        EXPECT_EQ(run.out, "") << label;
      }
      EXPECT_TRUE(fs::is_empty(folder.Path())) << label << " wrote " << fs::directory_iterator(folder.Path())->path();
    }
  }
}

} // namespace
} // namespace vel
