/*
 * Tests the confined file operations, which resolve Windows-style names beneath a game folder and
 * refuse any name that leads out of it through "..", an absolute path or a symbolic link. The
 * LinkLayouts fixture builds one tree of links and runs each test twice, once with
 * UseKernelResolve(true) and once with false. Each test reads, writes, makes folders, removes or
 * looks up names through that tree, and some then check that nothing outside changed. The
 * standalone tests cover a FIFO and the stderr messages ReplaceFileBeneath prints when it refuses
 * a name.
 */
#include "platform/confined_open.h"
#include "platform/file_replace.h"
#include "platform/paths.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vel {
namespace {

namespace fs = std::filesystem;

// A game folder "Game" beside files it must never reach, holding links of
// every layout: to a file and to a folder, inside and outside, relative and
// absolute, in the middle of a path, and dangling.
class LinkLayouts : public testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    // The parameter selects the resolver under test. TearDown sets it back to true, so later tests
    // start from the same setting.
    UseKernelResolve(GetParam());
    outer_.Write("secret.txt", "secret");
    outer_.Write("secrets/secret.txt", "secret");
    outer_.Write("Game/real.txt", "real");
    outer_.Write("Game/folder/inner.txt", "inner");
    Link("real.txt", "in_file");
    Link(Game() / "real.txt", "in_file_absolute");
    Link("folder", "in_folder");
    Link("../secret.txt", "out_file");
    Link(outer_.Path() / "secret.txt", "out_file_absolute");
    Link("../secrets", "out_folder");
    Link(outer_.Path() / "secrets", "out_folder_absolute");
    // folder/up leads to Game/out_folder, which is itself a link to ../secrets, so a path through
    // up leaves the folder in two hops.
    Link("../out_folder", "folder/up");        // a link to a link, in the middle of a path
    // back leads from Game/folder to Game itself, so paths through it stay inside.
    Link("..", "folder/back");                 // inside, in the middle of a path
    Link("missing.txt", "dangling_in");
    Link("../nowhere.txt", "dangling_out");
    // loop_a and loop_b point at each other, so resolving either never ends, and both tables
    // expect such names to be refused.
    Link("loop_b", "loop_a");
    Link("loop_a", "loop_b");
    ForgetFolderListing();
  }
  void TearDown() override { UseKernelResolve(true); }

  fs::path Game() const { return outer_.Path() / "Game"; }
  void Link(const fs::path& target, const std::string& name) { fs::create_symlink(target, Game() / name); }
  // The files outside the game folder still hold what they held.
  void ExpectOutsideUnchanged() {
    EXPECT_EQ(outer_.Read("secret.txt"), "secret");
    EXPECT_EQ(outer_.Read("secrets/secret.txt"), "secret");
    EXPECT_FALSE(fs::exists(outer_.Path() / "nowhere.txt"));
    std::size_t entries = 0;
    // Counts only entries that exist, so any file made in secrets through a link that leaves Game
    // would raise the count above its one secret.txt.
    for (const auto& entry : fs::directory_iterator(outer_.Path() / "secrets")) entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 1u);
  }

  test::TTempDir outer_;
};

struct TLayout {
  const char* name;     // Windows-style, inside the game folder
  const char* content;  // what reading it gives; nullptr: missing
};

// Every layout a read may meet, and what it reads.
const TLayout kReads[] = {
    {"real.txt", "real"},
    {"in_file", "real"},
    {"in_file_absolute", "real"},
    {"in_folder\\inner.txt", "inner"},
    {"folder\\back\\real.txt", "real"},
    {"folder\\back\\in_folder\\inner.txt", "inner"},
    {"out_file", nullptr},
    {"out_file_absolute", nullptr},
    {"out_folder\\secret.txt", nullptr},
    {"out_folder_absolute\\secret.txt", nullptr},
    {"folder\\up\\secret.txt", nullptr},
    {"in_folder\\..\\out_file", nullptr},
    {"dangling_in", nullptr},
    {"dangling_out", nullptr},
    {"loop_a", nullptr},
};

// The whole file the name opens beneath `root`, or nothing.
std::optional<std::string> ReadBeneath(std::string_view winPath, const fs::path& root) {
  const TFileHandle handle = OpenFileBeneath(winPath, root);
  if (!handle) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(handle.Get(), buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
  // A negative result from read means an error. The whole read then counts as nothing, not as
  // short content.
  if (got < 0) return std::nullopt;
  return bytes;
}

TEST_P(LinkLayouts, ReadsFollowLinksOnlyWhileTheyStayInside) {
  for (const TLayout& layout : kReads) {
    SCOPED_TRACE(layout.name);
    const std::optional<std::string> read = ReadBeneath(layout.name, Game());
    // A name opens only when the table gives it content, so every name that leaves, dangles or
    // loops must fail to open.
    EXPECT_EQ(read.has_value(), layout.content != nullptr);
    if (read && layout.content) {
      EXPECT_EQ(*read, layout.content);
    }
    // EntryKindBeneath must agree with the read: File for each readable name, and some other kind
    // for every refused one.
    EXPECT_EQ(EntryKindBeneath(layout.name, Game()) == TEntryKind::File, layout.content != nullptr);
  }
  EXPECT_EQ(EntryKindBeneath("in_folder", Game()), TEntryKind::Folder);
  // A link that leaves the folder reports Missing, even though its target is a real folder.
  EXPECT_EQ(EntryKindBeneath("out_folder", Game()), TEntryKind::Missing);
  EXPECT_EQ(EntryKindBeneath("folder\\up", Game()), TEntryKind::Missing);
}

TEST_P(LinkLayouts, AnOpenThatLeavesFailsWithExdev) {
  for (const char* path : {"out_file", "out_folder/secret.txt", "folder/up/secret.txt", "../secret.txt",
                           "dangling_out"}) {
    SCOPED_TRACE(path);
    // Each of these leaves the game folder through a link or "..", and each must fail with errno
    // EXDEV.
    EXPECT_FALSE(OpenBeneath(path, O_RDONLY, Game()));
    EXPECT_EQ(errno, EXDEV);
  }
  // An absolute path outside also fails with EXDEV. A dangling link that stays inside fails with
  // ENOENT instead, because its target simply does not exist.
  EXPECT_FALSE(OpenBeneath(outer_.Path() / "secret.txt", O_RDONLY, Game()));
  EXPECT_EQ(errno, EXDEV);
  EXPECT_FALSE(OpenBeneath("dangling_in", O_RDONLY, Game()));
  EXPECT_EQ(errno, ENOENT);
}

struct TWrite {
  const char* name;    // Windows-style
  const char* lands;   // the real file inside that then holds the bytes; nullptr: refused
};

const TWrite kWrites[] = {
    {"new.txt", "new.txt"},
    {"real.txt", "real.txt"},
    {"in_file", "real.txt"},
    {"in_file_absolute", "real.txt"},
    {"in_folder\\inner.txt", "folder/inner.txt"},
    {"folder\\back\\made.txt", "made.txt"},
    {"dangling_in", "missing.txt"},
    {"out_file", nullptr},
    {"out_file_absolute", nullptr},
    {"out_folder\\secret.txt", nullptr},
    {"out_folder\\fresh.txt", nullptr},
    {"out_folder_absolute\\secret.txt", nullptr},
    {"folder\\up\\secret.txt", nullptr},
    {"dangling_out", nullptr},
    {"loop_a", nullptr},
};

TEST_P(LinkLayouts, WritesFollowLinksOnlyWhileTheyStayInsideAndKeepTheLinks) {
  for (const TWrite& write : kWrites) {
    SCOPED_TRACE(write.name);
    const auto path = ResolveBeneathForWrite(write.name, Game());
    // Resolution succeeds for every name here, including refused ones. The refusal must come from
    // ReplaceFile, so written must be false exactly where lands is null.
    ASSERT_TRUE(path);
    const bool written = ReplaceFile(*path, "bytes", 5, fs::perms(0644), Game());
    EXPECT_EQ(written, write.lands != nullptr);
    if (write.lands) {
      EXPECT_EQ(outer_.Read(fs::path("Game") / write.lands), "bytes");
    }
  }
  // Writing through a link must leave the link itself in place, not replace it with a regular
  // file.
  EXPECT_TRUE(fs::is_symlink(Game() / "in_file"));
  EXPECT_TRUE(fs::is_symlink(Game() / "out_file"));
  EXPECT_TRUE(fs::is_symlink(Game() / "dangling_out"));
  ExpectOutsideUnchanged();
}

TEST_P(LinkLayouts, FoldersAreMadeAndFilesRemovedOnlyInside) {
  // Backslashes separate folder levels. in_folder resolves to folder, so Made is created inside
  // folder.
  EXPECT_TRUE(MakeFoldersBeneath("SaveData\\Deep", Game()));
  EXPECT_TRUE(fs::is_directory(Game() / "SaveData" / "Deep"));
  EXPECT_TRUE(MakeFoldersBeneath("in_folder\\Made", Game()));
  EXPECT_TRUE(fs::is_directory(Game() / "folder" / "Made"));
  EXPECT_FALSE(MakeFoldersBeneath("out_folder\\Made", Game()));
  EXPECT_FALSE(MakeFoldersBeneath("out_folder", Game()));
  EXPECT_FALSE(MakeFoldersBeneath("dangling_out", Game()));

  // Removal through a link that leaves fails and keeps the link. A dangling link that stays inside
  // is refused as well.
  EXPECT_FALSE(RemoveFileBeneath("out_file", Game()));
  EXPECT_FALSE(RemoveFileBeneath("out_folder\\secret.txt", Game()));
  EXPECT_FALSE(RemoveFileBeneath("folder\\up\\secret.txt", Game()));
  EXPECT_FALSE(RemoveFileBeneath("dangling_in", Game()));
  EXPECT_TRUE(fs::is_symlink(Game() / "out_file"));
  // A link to a file inside: the link goes, the file stays.
  EXPECT_TRUE(RemoveFileBeneath("in_file", Game()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Game() / "in_file")));
  EXPECT_EQ(outer_.Read("Game/real.txt"), "real");
  ExpectOutsideUnchanged();
}

TEST_P(LinkLayouts, FolderListingsThroughALinkThatLeavesAreEmpty) {
  // Lookup ignores case: the upper-case name matches in_folder/inner.txt, but the same kind of
  // lookup through out_folder finds nothing.
  EXPECT_FALSE(ResolveBeneath("out_folder\\SECRET.TXT", Game()));
  EXPECT_EQ(ResolveBeneath("IN_FOLDER\\Inner.TXT", Game()), fs::path("in_folder") / "inner.txt");
}

// Names the true run Kernel and the false run Walk, so a failure shows which resolver broke.
INSTANTIATE_TEST_SUITE_P(KernelAndWalk, LinkLayouts, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Kernel" : "Walk"; });

TEST(OpenBeneath, NeverBlocksOnAFifo) {
  test::TTempDir game;
  ASSERT_EQ(::mkfifo((game.Path() / "pipe.txt").c_str(), 0600), 0);
  // Opening a FIFO with no writer would block, so OpenFileBeneath must refuse it, and its kind is
  // reported as Other.
  EXPECT_FALSE(OpenFileBeneath("pipe.txt", game.Path()));
  EXPECT_EQ(EntryKindBeneath("pipe.txt", game.Path()), TEntryKind::Other);
}

TEST(ReplaceFileBeneath, SaysWhyANameWasNotWritten) {
  test::TTempDir outer;
  outer.Write("Game/keep.txt", "keep");
  fs::create_symlink("../outside.txt", outer.Path() / "Game" / "out_link");
  // ReplaceFileBeneath below takes no root. The game folder comes from TInFolder, which is in
  // scope for the whole loop.
  test::TInFolder inside(outer.Path() / "Game");
  const struct {
    const char* name;
    const char* said;
  } cases[] = {
      {"..\\outside.txt", "..\\outside.txt not written: its name climbs out of the game folder\n"},
      {"out_link", "out_link not written: a symbolic link there leads out of the game folder\n"},
      {"keep.txt\\deeper.txt", "keep.txt/deeper.txt not written: Not a directory\n"},
  };
  // Each message starts with "vel: ". The third refusal carries the system's error text and shows
  // the backslash as a slash.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReplaceFileBeneath(c.name, "x"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("vel: ") + c.said);
  }
  // The name that climbs with ".." created nothing outside.
  EXPECT_FALSE(fs::exists(outer.Path() / "outside.txt"));
}

} // namespace
} // namespace vel
