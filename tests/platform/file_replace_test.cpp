#include "platform/file_replace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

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
