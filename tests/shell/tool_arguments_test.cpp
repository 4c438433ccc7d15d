#include "shell/demo_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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

// A tool asked to write where it cannot (inside a plain file) fails with one
// plain line that names the path, never a library's raw exception text.
TEST(ToolArguments, EveryToolNamesAPathItCannotWriteInOneLine) {
  const std::map<std::string, std::vector<std::string>> runs = {
      {"velbanner", {"file/x.b"}},
      {"velchara", {"file/x.b"}},
      {"velfile", {"file"}},
      {"velmovie", {"file/x.mkv"}},
      {"velmusic", {"file/a.ogg", "file/b.ogg"}},
      {"velpack", {".", "file/pack", "0"}},
      {"velscene", {"file/a.png"}},
      {"velskin", {"window", "file/frame.png", "out.b", "--text", "1,1,2,2"}},
      {"veltutorial", {"file"}},
      {"velui", {"file"}},
  };
  for (const std::string& program : Programs()) {
    if (program == "vel") continue;
    const auto run = runs.find(program);
    ASSERT_NE(run, runs.end()) << program << " needs a case here";
    const test::TTempDir folder;
    std::ofstream(folder.Path() / "file") << "a plain file\n";
    const test::TProgramRun result = test::RunBuilt(program, run->second, {.folder = folder.Path()});
    EXPECT_NE(result.status, 0) << program;
    EXPECT_TRUE(result.err.starts_with(program + ": ")) << program << ": " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << program << ": " << result.err;
    EXPECT_NE(result.err.find("file"), std::string::npos) << program << ": " << result.err;
    EXPECT_EQ(result.err.find("filesystem error"), std::string::npos) << program << ": " << result.err;
  }
}

// Every file a tool writes goes into folders the tool makes when they are
// missing, as `mkdir -p` would: a maker's command works in a fresh folder.
TEST(ToolArguments, EveryToolMakesTheFoldersOfWhatItWrites) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> written;
  } runs[] = {
      {{"velbanner", "a/b/banner.b"}, {"a/b/banner.b"}},
      {{"velchara", "a/b/chara.b"}, {"a/b/chara.b"}},
      {{"velfile", "a/b"}, {"a/b/back.b"}},
      {{"velmovie", "a/b/opening.mkv"}, {"a/b/opening.mkv"}},
      {{"velmusic", "a/b/theme.ogg", "c/d/voice.ogg"}, {"a/b/theme.ogg", "c/d/voice.ogg"}},
      {{"velpack", "in", "a/b", "0"}, {"a/b/data0.pack", "a/b/data0.hash"}},
      {{"velscene", "a/b/dawn.png", "c/morning.png", "d/rule.png"}, {"a/b/dawn.png", "c/morning.png", "d/rule.png"}},
      {{"velskin", "window", "in/frame.png", "a/b/window.b", "--text", "1,1,2,2"}, {"a/b/window.b"}},
      {{"veltutorial", "a/b"}, {"a/b/bg/dusk.png"}},
      {{"velui", "a/b", "c/d"}, {"a/b/window.b", "c/d/Menu/save.b", "c/d/Log/bar.bmp"}},
  };
  std::vector<std::string> covered;
  for (const auto& run : runs) {
    const std::string& program = run.args.front();
    covered.push_back(program);
    const test::TTempDir folder;
    ASSERT_EQ(test::RunBuilt("veltutorial", {"in"}, {.folder = folder.Path()}).status, 0);
    fs::copy_file(folder.Path() / "in" / "ui" / "window.png", folder.Path() / "in" / "frame.png");
    const test::TProgramRun result =
        test::RunBuilt(program, {run.args.begin() + 1, run.args.end()}, {.folder = folder.Path()});
    EXPECT_EQ(result.status, 0) << program << ": " << result.err;
    for (const std::string& file : run.written)
      EXPECT_TRUE(fs::is_regular_file(folder.Path() / file)) << program << " " << file;
  }
  for (const std::string& program : Programs())
    if (program != "vel")
      EXPECT_NE(std::find(covered.begin(), covered.end(), program), covered.end()) << program << " needs a case here";
}

} // namespace
} // namespace vel
