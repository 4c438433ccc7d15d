/*
 * Tests ReplaceFile, which writes bytes to a name beneath a root folder. It follows chains of
 * links that stay inside and writes their final target while keeping the links. It keeps an
 * existing file's permissions and uses the given mode only for a new file. It refuses looping
 * links, and links that leave the root fail with errno EXDEV. On its first write to a folder in a
 * run, it removes its own leftover temporaries there.
 */
#include "platform/file_replace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

namespace vel {
namespace {

namespace fs = std::filesystem;

// Replaces `path`, taken beneath the folder `dir`.
bool Replace(const test::TTempDir& dir, const fs::path& path, std::string_view bytes) {
  // The 0644 mode takes effect only when the file does not exist yet.
  return ReplaceFile(path, bytes.data(), bytes.size(), fs::perms(0644), dir.Path());
}

TEST(ReplaceFile, WritesThroughChainsOfLinksThatStayInside) {
  test::TTempDir dir;
  dir.Write("real/file.txt", "old");
  fs::create_symlink("real/file.txt", dir.Path() / "near");
  // far is absolute and points at near, which is relative, so the write must follow two hops to
  // reach real/file.txt.
  fs::create_symlink(dir.Path() / "near", dir.Path() / "far"); // absolute, onto the first link
  ASSERT_TRUE(Replace(dir, "far", "new"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "far"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "near"));
  EXPECT_EQ(dir.Read("real/file.txt"), "new");

  // A link to a file not yet there makes that file.
  fs::create_symlink("real/made.txt", dir.Path() / "ahead");
  ASSERT_TRUE(Replace(dir, "ahead", "made"));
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
    // The name is relative to the root folder given as the last argument.
    ASSERT_TRUE(ReplaceFile(c.name, "new", 3, c.newFileMode, dir.Path()));
    EXPECT_EQ(dir.Read(c.name), "new");
    // Existing files keep their mode whatever newFileMode says. New files get newFileMode, and
    // 0644 is owner read-write plus group and others read, which equals kShared.
    EXPECT_EQ(fs::status(file).permissions(), c.after);
  }
  // Through a link, the mode of the file it leads to.
  dir.Write("target", "old");
  fs::permissions(dir.Path() / "target", kPrivate);
  fs::create_symlink("target", dir.Path() / "link");
  ASSERT_TRUE(Replace(dir, "link", "new"));
  // The target keeps its private mode instead of taking the default 0644.
  EXPECT_EQ(fs::status(dir.Path() / "target").permissions(), kPrivate);
}

TEST(ReplaceFile, RefusesLinksThatNeverEnd) {
  test::TTempDir dir;
  fs::create_symlink("b", dir.Path() / "a");
  fs::create_symlink("a", dir.Path() / "b");
  EXPECT_FALSE(Replace(dir, "a", "x"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "a"));
  // Only the two links remain, so the refused write created no file and left no temporary.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

TEST(ReplaceFile, RemovesOnlyItsOwnStaleTemporariesOnceAFolder) {
  test::TTempDir dir;
  dir.Write("SaveData/loop.svd", "old");
  // Left by runs killed between writing a temporary and renaming it.
  const char* stale[] = {".loop.svd.vel-tmp-0oHCuh", ".loop.svd.vel-tmp-h50lzc", ".other.svd.vel-tmp-0oHCuh"};
  for (const char* name : stale) dir.Write(fs::path("SaveData") / name, "partial");
  // Names a player may give a copy: kept.
  const char* kept[] = {"loop.svd.Backup", "loop.svd.copy01", "loop.svd.0oHCuh", "loop.svd.202401",
                        ".loop.svd.vel-tmp-0oHCu", ".loop.svd.vel-tmp-0oHCuhX", ".loop.svd.vel-tmp-0o-Cuh",
                        "loop.svd.vel-tmp-0oHCuh", ".vel-tmp-0oHCuh"};
  // Each kept name misses that pattern by one detail: a suffix of five or seven characters, a dash
  // in the suffix, no leading dot, or no file name before ".vel-tmp-".
  for (const char* name : kept) dir.Write(fs::path("SaveData") / name, "kept");
  fs::create_directory(dir.Path() / "SaveData" / ".loop.svd.vel-tmp-Q1wErT"); // a folder is no temporary
  // A temporary name that is a link is left alone, and so is what it leads to.
  test::TTempDir outside;
  outside.Write("victim", "kept");
  fs::create_symlink(outside.Path() / "victim", dir.Path() / "SaveData" / ".loop.svd.vel-tmp-Zz9Zz9");
  ASSERT_TRUE(Replace(dir, "SaveData/loop.svd", "new"));
  EXPECT_EQ(dir.Read("SaveData/loop.svd"), "new");
  for (const char* name : stale) EXPECT_FALSE(fs::exists(dir.Path() / "SaveData" / name)) << name;
  for (const char* name : kept) EXPECT_EQ(dir.Read(fs::path("SaveData") / name), "kept") << name;
  EXPECT_TRUE(fs::is_directory(dir.Path() / "SaveData" / ".loop.svd.vel-tmp-Q1wErT"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "SaveData" / ".loop.svd.vel-tmp-Zz9Zz9"));
  EXPECT_EQ(outside.Read("victim"), "kept");
  // The folder is listed at its first write of the run only.
  dir.Write("SaveData/.loop.svd.vel-tmp-later0", "partial");
  ASSERT_TRUE(Replace(dir, "SaveData/loop.svd", "newer"));
  EXPECT_TRUE(fs::exists(dir.Path() / "SaveData" / ".loop.svd.vel-tmp-later0"));
}

TEST(ReplaceFile, RefusesLinksThatLeaveItsFolderAndWritesNothingOutside) {
  test::TTempDir outer;
  outer.Write("outside.txt", "outside");
  outer.Write("Game/keep.txt", "keep");
  const fs::path game = outer.Path() / "Game";
  fs::create_symlink("../outside.txt", game / "file_link");
  // folder_link points at the outer folder itself, so new.txt written through it would land
  // outside Game.
  fs::create_symlink(outer.Path(), game / "folder_link");
  for (const char* name : {"file_link", "folder_link/outside.txt", "folder_link/new.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReplaceFile(name, "x", 1, fs::perms(0644), game));
    EXPECT_EQ(errno, EXDEV);
  }
  EXPECT_EQ(outer.Read("outside.txt"), "outside");
  EXPECT_FALSE(fs::exists(outer.Path() / "new.txt"));
  // outer holds only outside.txt and Game, and Game holds keep.txt and the two links, so nothing
  // new appeared in either folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(outer.Path()), fs::directory_iterator()), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(game), fs::directory_iterator()), 3);
}

} // namespace
} // namespace vel
