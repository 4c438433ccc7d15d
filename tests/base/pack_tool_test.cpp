/*
 * Runs the built velpack tool on temporary folders and checks its exit status and output. A packed
 * folder becomes data<N>.pack and data<N>.hash, whose entries must read back through THashFilePack
 * with and without the index. Refused runs must leave no new file and keep an older pair intact.
 * RunTool passes the source folder, the output folder and the pack number as shell arguments and
 * discards the tool's output.
 */
#include "base/hash_file_pack.h"
#include "platform/sjis.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>

namespace vel {
namespace {

namespace fs = std::filesystem;

int RunTool(const std::string& arguments) {
  const fs::path tool = fs::path(VEL_BINARY_DIR) / "velpack";
  EXPECT_TRUE(fs::exists(tool)) << "build the velpack target first";
  const int status = std::system(("'" + tool.string() + "' " + arguments + " >/dev/null 2>&1").c_str());
  // A run ended by a signal gives -1 instead of an exit status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST(PackTool, AFileLargerThanTheEngineReadsIsRefusedFromItsSize) {
  test::TTempDir dir;
  dir.Write("src/huge.bin", "");
  // 3 GiB is beyond what the engine reads, and the tool is expected to refuse it from the size
  // alone with status 1.
  fs::resize_file(dir.Path() / "src" / "huge.bin", int64_t{3} << 30); // sparse: costs no disk
  EXPECT_EQ(RunTool(Quoted(dir.Path() / "src") + " " + Quoted(dir.Path() / "out") + " 1"), 1);
}

TEST(PackTool, PackedFolderReadsBackByteForByte) {
  test::TTempDir dir;
  // Disk names (UTF-8) -> the Shift-JIS entry names the engine asks for.
  std::map<std::string, std::string> files = {
      {"System/etc/Config.txt", "ScreenWidth=800\r\n"},
      {"シナリオ/本編.s", "@@top\r\n\\mes 本編\r\n"},
      {"image/bg/Room.PNG", std::string(70000, '\x7f') + "tail"},
      {"empty", ""},
  };
  // Covers a Shift-JIS folder name, a 70004-byte entry and an empty one.
  for (const auto& [name, bytes] : files) dir.Write(fs::path("src") / name, bytes);

  for (const char* options : {"", " --no-compress --no-scramble"}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(RunTool(Quoted(dir.Path() / "src") + " " + Quoted(dir.Path() / "out") + " 3" + std::string(options)), 0);
    for (bool withIndex : {true, false}) {
      // Without data3.hash the pack opens with no table, yet every entry is still expected to be
      // found.
      if (!withIndex) fs::remove(dir.Path() / "out" / "data3.hash");
      THashFilePack pack((dir.Path() / "out" / "data3.pack").string(), true);
      ASSERT_EQ(pack.Table() != nullptr, withIndex);
      ASSERT_EQ(pack.Pack()->Count(), 4);
      for (const auto& [name, bytes] : files) {
        std::string entry = *Utf8ToSjis(name);
        // Entry names use backslashes, as the engine asks for them.
        std::replace(entry.begin(), entry.end(), '/', '\\');
        auto stream = pack.Open(entry);
        ASSERT_TRUE(stream) << name;
        EXPECT_EQ(std::string(stream->Bytes().begin(), stream->Bytes().end()), bytes) << name;
      }
      for (int i = 0; i < 4; ++i) {
        const TPackFileEntry& record = pack.Pack()->Entry(i);
        // options is non-empty only for the plain run. Default runs must scramble every entry,
        // even the empty one, and plain runs must neither scramble nor compress.
        const bool plain = *options != 0;
        EXPECT_EQ(record.Scrambled == 0, plain) << i;
        if (plain) {
          EXPECT_EQ(record.Compressed, 0u) << i;
        }
      }
    }
  }
}

TEST(PackTool, RefusesBadArguments) {
  test::TTempDir dir;
  dir.Write("src/a.txt", "a");
  const std::string src = Quoted(dir.Path() / "src");
  const std::string out = Quoted(dir.Path() / "out");
  // Pack numbers 16, -1 and "2x", a missing number, an unknown option and a missing source folder
  // must all be refused.
  for (const std::string& arguments : {src + " " + out + " 16", src + " " + out + " -1", src + " " + out + " 2x",
                                      src + " " + out, src + " " + out + " 1 --fast",
                                      Quoted(dir.Path() / "missing") + " " + out + " 1"})
    EXPECT_NE(RunTool(arguments), 0) << arguments;
  EXPECT_FALSE(fs::exists(dir.Path() / "out" / "data1.pack"));
}

// A failed run leaves an older pair as it was and no file of its own.
TEST(PackTool, AFailedRunKeepsTheOlderPair) {
  test::TTempDir dir;
  dir.Write("old/a.txt", "old");
  const std::string out = Quoted(dir.Path() / "out");
  ASSERT_EQ(RunTool(Quoted(dir.Path() / "old") + " " + out + " 3"), 0);
  // Bytes of the good pair, compared after each failing run.
  const std::string pack = dir.Read("out/data3.pack"), hash = dir.Read("out/data3.hash");

  // A.txt and a.txt clash as entry names, and the emoji name has no Shift-JIS form, so both runs
  // must fail with status 1.
  dir.Write("caseclash/A.txt", "upper");
  dir.Write("caseclash/a.txt", "lower");
  dir.Write("nosjis/a.txt", "a");
  dir.Write("nosjis/b\xF0\x9F\x98\x80.txt", "emoji");
  dir.Write("nosjis/c.txt", std::string(100000, 'c'));
  for (const char* source : {"caseclash", "nosjis"}) {
    EXPECT_EQ(RunTool(Quoted(dir.Path() / source) + " " + out + " 3"), 1) << source;
    EXPECT_EQ(dir.Read("out/data3.pack"), pack) << source;
    EXPECT_EQ(dir.Read("out/data3.hash"), hash) << source;
    // Only the two old files remain, so no partial or temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "out"), fs::directory_iterator()), 2) << source;
  }
  EXPECT_EQ(RunTool(Quoted(dir.Path() / "nosjis") + " " + Quoted(dir.Path() / "fresh") + " 0"), 1);
  // A failed run into a new folder leaves that folder existing but empty.
  EXPECT_TRUE(fs::is_empty(dir.Path() / "fresh"));
}

} // namespace
} // namespace vel
