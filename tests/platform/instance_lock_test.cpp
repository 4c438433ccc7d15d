#include "platform/instance_lock.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace vel {
namespace {

// Whether a child process could take the lock while this one holds what it holds.
bool ChildAcquires(const std::filesystem::path& folder) {
  const pid_t pid = fork();
  if (pid == 0) _exit(TInstanceLock::Acquire(folder) ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(InstanceLock, OneHolderPerGameFolderWhicheverWayItIsNamed) {
  test::TTempDir dir;
  std::filesystem::create_directories(dir.Path() / "game" / "sub");
  std::filesystem::create_directories(dir.Path() / "other");
  const auto game = dir.Path() / "game";
  std::filesystem::create_directory_symlink(game, dir.Path() / "link");
  {
    auto first = TInstanceLock::Acquire(game);
    ASSERT_TRUE(first);
    EXPECT_FALSE(TInstanceLock::Acquire(game / "sub" / ".."));
    EXPECT_FALSE(TInstanceLock::Acquire(dir.Path() / "link"));
    EXPECT_FALSE(ChildAcquires(game));
    EXPECT_TRUE(ChildAcquires(dir.Path() / "other"));
    auto other = TInstanceLock::Acquire(dir.Path() / "other");
    EXPECT_TRUE(other);
  }
  EXPECT_TRUE(ChildAcquires(game));
  EXPECT_TRUE(TInstanceLock::Acquire(game));
}

} // namespace
} // namespace vel
