/*
 * Tests how a failed read from a pack surfaces. The fixture builds two packs in a temporary game
 * folder, opens them, then cuts data0.pack to zero bytes, so its entries are listed but cannot be
 * read. Loading such a script fails with three log lines, an include of it is skipped, and a jump
 * into it during a headless run shows up as an error in the frame. PackFailure builds the expected
 * log line and Logged searches the collected lines for it.
 */
#include "base/data_access.h"
#include "base/error_log.h"
#include "platform/sjis.h"
#include "script/reader/script_reader.h"
#include "support/folder_guards.h"
#include "support/headless_host.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vel {
namespace {

namespace fs = std::filesystem;

std::string PackFailure(const std::string& name) {
  return "[ERROR]:" + Sjis("パッケージからの読み込みに失敗しました:") + name;
}

bool Logged(const std::string& line) {
  const auto& lines = ErrorLogLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Scripts in two local packs; data0.pack is cut to nothing after opening, so
// every entry of it fails to read.
class UnreadableScriptPack : public testing::Test {
protected:
  void SetUp() override {
    broken_ = test::BuildPack(game_.Path() / "GameData", 0, {{"lost.s", "@@top\r\n\\lost\r\n"}});
    test::BuildPack(game_.Path() / "GameData", 1, {{"main.s", "@@top\r\n\\a\r\n@@@lost.s\r\n\\b\r\n"}});
    // Points the error log at the temporary folder and empties it, so each test sees only its own
    // lines.
    SetErrorLogFolder(game_.Path());
    ResetErrorLog();
    // The packs are opened before the resize, so their entries are known and only the later reads
    // fail.
    ASSERT_TRUE(OpenPacks("GameData\\", ""));
    fs::resize_file(broken_, 0);
  }
  // The error log, its folder and ErrorRaised are shared across the process, so they are reset for
  // later tests.
  void TearDown() override {
    ClosePacks();
    SetErrorLogFolder({});
    ResetErrorLog();
    ErrorRaised = false;
  }

  test::TTempDir game_;
  test::TInFolder inFolder_{game_.Path()};
  fs::path broken_;
};

TEST_F(UnreadableScriptPack, LoadingFailsWithTheErrorLogged) {
  TVelReader reader;
  EXPECT_FALSE(reader.LoadScript("lost.s", true));
  EXPECT_TRUE(ErrorRaised);
  EXPECT_EQ(ErrorLogLines(), (std::vector<std::string>{
                                 PackFailure("lost.s"),
                                 "[ERROR]:ScriptLoad:" + Sjis("指定されたファイルが見つかりません:") + "lost.s",
                                 "[ERROR]:ScriptLoad:" + Sjis("ファイル読み込みに失敗しました。"),
                             }));
}

TEST_F(UnreadableScriptPack, AnUnreadableIncludeIsSkipped) {
  TVelReader reader;
  EXPECT_TRUE(reader.LoadScript("main.s", true));
  // The "@@@lost.s" line is dropped and none of lost.s's lines appear, while main.s's own lines
  // load.
  EXPECT_EQ(reader.Lines(), (std::vector<std::string>{"@@top", "\\a", "\\b"}));
  EXPECT_TRUE(Logged(PackFailure("lost.s")));
}

// A jump into a file that cannot be read is an error of the script, not the end of the process.
TEST(PackReadFailure, AJumpIntoAnUnreadablePackIsAScriptError) {
  test::THeadlessHost host({{"main.s", "@@top\n\\go,@@top,\"other.s\"\n\\clk\n"},
                            {"other.s", "@@top\n\\clk\n"}});
  ASSERT_TRUE(host.Start("main.s", "@@top"));
  // The cut comes after Start so main.s is already loaded; only the jump target fails.
  fs::resize_file(host.GameFolder() / "GameData" / "data0.pack", 0);
  // Two frames of 16 ms each give the jump time to run.
  const auto frames = host.Run(2, 16);
  ASSERT_FALSE(frames.front().errors.empty());
  EXPECT_EQ(frames.front().errors.front(), PackFailure("other.s"));
}

} // namespace
} // namespace vel
