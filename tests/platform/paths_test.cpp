/*
 * Tests resolving Windows-style relative names against a real folder. Components match without
 * regard to case, either slash separates them, Shift JIS names find UTF-8 files, and a cached
 * folder listing can be dropped. ResolvePathForWrite keeps missing components as written, and
 * StaysInsideFolder rejects names that climb out or are absolute.
 */
#include "platform/paths.h"
#include "platform/sjis.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(ResolvePath, MatchesEachComponentWithoutRegardToCase) {
  test::TTempDir dir;
  const auto file = dir.Write("GameData/System/Config.TXT", "x");
  for (const char* name : {"GameData\\System\\config.txt", "gamedata/SYSTEM/CONFIG.txt", "GAMEDATA\\system/Config.TXT",
                           ".\\GameData\\\\System\\config.txt"}) {
    auto found = ResolvePath(name, dir.Path());
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(*found, file) << name;
  }
  EXPECT_FALSE(ResolvePath("GameData\\Missing\\config.txt", dir.Path()));
  // Using a file as a folder fails.
  EXPECT_FALSE(ResolvePath("GameData\\System\\config.txt\\more", dir.Path()));
}

TEST(ResolvePath, FindsShiftJisNamesStoredAsUtf8) {
  test::TTempDir dir;
  const auto file = dir.Write("セーブ/a.txt", "x");
  // The Shift JIS bytes of セーブ must be converted to find the folder stored under its UTF-8 name.
  auto found = ResolvePath(Sjis("セーブ") + "\\A.TXT", dir.Path());
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, file);
  // "表" ends in the byte 5C, which is not a separator inside the character.
  const auto table = dir.Write("表/b.txt", "y");
  EXPECT_EQ(ResolvePath(Sjis("表") + "\\b.txt", dir.Path()), table);
}

TEST(ResolvePath, SeesFilesCreatedAfterAFolderWasListed) {
  test::TTempDir dir;
  dir.Write("SaveData/one.svd", "1");
  ASSERT_TRUE(ResolvePath("savedata\\one.svd", dir.Path()));
  const auto target = ResolvePathForWrite("savedata\\Two.svd", dir.Path());
  ASSERT_TRUE(target);
  EXPECT_EQ(*target, dir.Path() / "SaveData" / "Two.svd");
  dir.Write("SaveData/Two.svd", "2");
  // Two.svd was made after SaveData was listed, so the listing is dropped for the new file to be
  // seen.
  ForgetFolderListing(dir.Path() / "SaveData");
  EXPECT_TRUE(ResolvePath("SAVEDATA\\two.SVD", dir.Path()));
}

TEST(ResolvePathForWrite, KeepsMissingComponentsAsWritten) {
  test::TTempDir dir;
  dir.Write("GameData/x", "");
  // The existing GameData keeps its stored case, while New and file.txt do not exist and keep the
  // case of the request.
  EXPECT_EQ(*ResolvePathForWrite("gamedata\\New\\file.txt", dir.Path()), dir.Path() / "GameData" / "New" / "file.txt");
  // x is a file, so it cannot stand as a folder on the way.
  EXPECT_FALSE(ResolvePathForWrite("gamedata\\x\\file.txt", dir.Path()));
}

TEST(StaysInsideFolder, RefusesNamesThatLeaveTheFolder) {
  const struct {
    std::string name;
    bool inside;
  } cases[] = {
      {"GameData\\System\\config.txt", true},
      {"a\\..\\b", true},
      {"a/b/../../c", true},
      {".\\x", true},
      {Sjis("表") + "..\\..\\x", true}, // the second byte of the character is no separator
      {"", true},
      {"..\\x", false},
      {"../x", false},
      {"a\\..\\..\\x", false},
      {"..\\Game\\x", false},
      {"\\x", false},
      {"/etc/passwd", false},
      {"C:\\x", false},
      {"c:x", false},
      {"a\\d:\\x", false},
  };
  // A dot-dot that stays within the start folder is allowed. Anything going above it is refused,
  // as are rooted names and drive letters, even in later components.
  for (const auto& c : cases) EXPECT_EQ(StaysInsideFolder(c.name), c.inside) << c.name;
}

} // namespace
} // namespace vel
