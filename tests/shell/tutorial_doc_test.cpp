#include "shell/demo_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = VEL_SOURCE_DIR;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TBlock {
  std::string language;
  std::string text; // every line with its line break
  int line = 0;     // of the opening fence
};

// The fenced code blocks of a Markdown text.
std::vector<TBlock> Blocks(const std::string& markdown) {
  std::vector<TBlock> blocks;
  std::istringstream in(markdown);
  std::string line;
  TBlock* open = nullptr;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.starts_with("```")) {
      if (open) {
        open = nullptr;
      } else {
        blocks.push_back({line.substr(3), "", number});
        open = &blocks.back();
      }
    } else if (open) {
      open->text += line + "\n";
    }
  }
  return blocks;
}

std::vector<TBlock> TutorialBlocks() { return Blocks(ReadText(kSource / "docs" / "tutorial.md")); }

// docs/tutorial.md shows the game of examples/tutorial: every script and
// settings text it shows stands, line for line, in one of the game's files.
TEST(TutorialDoc, EveryScriptAndSettingShownIsInTheGamesFiles) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "examples" / "tutorial"))
    if (entry.is_regular_file()) files[entry.path().string()] = ReadText(entry.path());
  int shown = 0;
  for (const TBlock& block : TutorialBlocks()) {
    if (block.language != "vel" && block.language != "ini") continue;
    ++shown;
    bool found = false;
    for (const auto& [name, text] : files) found = found || text.find(block.text) != std::string::npos;
    EXPECT_TRUE(found) << "docs/tutorial.md:" << block.line << " shows what no file of examples/tutorial holds:\n"
                       << block.text;
  }
  EXPECT_GT(shown, 0) << "no ```vel or ```ini block found";
}

TEST(TutorialDoc, ThePathsItNamesExist) {
  const std::string doc = ReadText(kSource / "docs" / "tutorial.md");
  const std::regex path(R"(examples/tutorial(/[A-Za-z0-9_.-]*[A-Za-z0-9_-])*)");
  for (std::sregex_iterator it(doc.begin(), doc.end(), path), end; it != end; ++it)
    EXPECT_TRUE(fs::exists(kSource / it->str())) << it->str();
}

// Every shell block of the page, run in order in a fresh folder that holds
// `build` and `examples` as the engine's source folder does, exactly as
// printed, makes a game that plays as the one the build makes.
TEST(TutorialDoc, EveryShellBlockRunsInOrderAndMakesTheGameTheBuildMakes) {
  std::string commands = "set -e\n";
  for (const TBlock& block : TutorialBlocks())
    if (block.language == "sh") commands += "# docs/tutorial.md:" + std::to_string(block.line) + "\n" + block.text;

  test::TTempDir dir;
  const fs::path bin = VEL_BINARY_DIR;
  fs::create_directory_symlink(bin, dir.Path() / "build");
  fs::create_directory_symlink(kSource / "examples", dir.Path() / "examples");
  dir.Write("tutorial.sh", commands);
  const std::string log = (dir.Path() / "tutorial.log").string();
  const std::string script = "cd '" + dir.Path().string() + "' && bash tutorial.sh >'" + log + "' 2>&1";
  const int status = std::system(script.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << commands << ReadText(log);
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "choice.png"));
  EXPECT_FALSE(fs::exists(dir.Path() / "mygame" / "game" / "ERRORLOG.txt"));

  // Both games fresh: their packs and the shipped settings.
  for (const auto& [from, to] : {std::pair{dir.Path() / "mygame" / "game", dir.Path() / "hand"},
                                 std::pair{bin / "tutorial", dir.Path() / "built"}}) {
    fs::create_directories(to / "GameData" / "System");
    for (const char* pack : {"data0.pack", "data0.hash"})
      fs::copy_file(from / "GameData" / pack, to / "GameData" / pack);
    fs::copy_file(kSource / "examples" / "tutorial" / "data" / "System" / "etc" / "Config.txt",
                  to / "GameData" / "System" / "config.txt");
  }

  std::vector<std::string> hashes;
  for (const fs::path& game : {dir.Path() / "hand", dir.Path() / "built"}) {
    const fs::path file = game.parent_path() / (game.filename().string() + ".hashes");
    ASSERT_EQ(test::RunVel({"--headless", "--frames", "1900", "--frame-hashes", file.string(), "--input",
                            (kSource / "examples" / "tutorial" / "play_input.txt").string(), game.string()}),
              0);
    EXPECT_FALSE(fs::exists(game / "ERRORLOG.txt")) << game;
    hashes.push_back(test::ReadBytes(file));
  }
  EXPECT_FALSE(hashes[0].empty());
  EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
} // namespace vel
