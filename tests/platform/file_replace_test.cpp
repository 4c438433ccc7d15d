#include "platform/file_replace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

namespace vel {
namespace {

namespace fs = std::filesystem;

bool Replace(const fs::path& path, std::string_view bytes) { return ReplaceFile(path, bytes.data(), bytes.size()); }

TEST(ReplaceFile, WritesThroughChainsOfLinks) {
  test::TTempDir dir;
  dir.Write("real/file.txt", "old");
  fs::create_symlink("real/file.txt", dir.Path() / "near");
  fs::create_symlink(dir.Path() / "near", dir.Path() / "far"); // absolute, onto the first link
  ASSERT_TRUE(Replace(dir.Path() / "far", "new"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "far"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "near"));
  EXPECT_EQ(dir.Read("real/file.txt"), "new");

  // A link to a file not yet there makes that file.
  fs::create_symlink("real/made.txt", dir.Path() / "ahead");
  ASSERT_TRUE(Replace(dir.Path() / "ahead", "made"));
  EXPECT_EQ(dir.Read("real/made.txt"), "made");
}

TEST(ReplaceFile, KeepsThePermissionsOfTheFileItReplaces) {
  struct Case {
    const char* name;
    std::optional<fs::perms> before; // none: no file yet
    fs::perms newFileMode;
    fs::perms after;
  };
  const fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  const fs::perms kShared = kPrivate | fs::perms::group_read | fs::perms::others_read;
  const fs::perms kRunnable = kPrivate | fs::perms::owner_exec;
  const Case cases[] = {
      {"private", kPrivate, kShared, kPrivate},
      {"runnable", kRunnable, kShared, kRunnable},
      {"shared", kShared, kPrivate, kShared},
      {"new, default", std::nullopt, fs::perms(0644), kShared},
      {"new, asked", std::nullopt, kPrivate, kPrivate},
  };
  test::TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.Path() / c.name;
    if (c.before) {
      dir.Write(c.name, "old");
      fs::permissions(file, *c.before);
    }
    ASSERT_TRUE(ReplaceFile(file, "new", 3, c.newFileMode));
    EXPECT_EQ(dir.Read(c.name), "new");
    EXPECT_EQ(fs::status(file).permissions(), c.after);
  }
  // Through a link, the mode of the file it leads to.
  dir.Write("target", "old");
  fs::permissions(dir.Path() / "target", kPrivate);
  fs::create_symlink("target", dir.Path() / "link");
  ASSERT_TRUE(Replace(dir.Path() / "link", "new"));
  EXPECT_EQ(fs::status(dir.Path() / "target").permissions(), kPrivate);
}

TEST(ReplaceFile, RefusesLinksThatNeverEnd) {
  test::TTempDir dir;
  fs::create_symlink("b", dir.Path() / "a");
  fs::create_symlink("a", dir.Path() / "b");
  EXPECT_FALSE(Replace(dir.Path() / "a", "x"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "a"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

} // namespace
} // namespace vel
