#include "platform/instance_lock.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vel {
namespace {

// Whether a child process could take the lock while this one holds what it holds.
bool ChildAcquires(const std::filesystem::path& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    const bool acquired = TInstanceLock::Acquire(folder) != nullptr;
    _exit(acquired ? 0 : 1);
  }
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
    std::string refusal;
    EXPECT_FALSE(TInstanceLock::Acquire(game / "sub" / "..", &refusal));
    EXPECT_EQ(refusal, std::filesystem::canonical(game).string() + " is already running");
    EXPECT_FALSE(TInstanceLock::Acquire(dir.Path() / "link"));
    EXPECT_FALSE(ChildAcquires(game));
    EXPECT_TRUE(ChildAcquires(dir.Path() / "other"));
    auto other = TInstanceLock::Acquire(dir.Path() / "other");
    EXPECT_TRUE(other);
  }
  EXPECT_TRUE(ChildAcquires(game));
  EXPECT_TRUE(TInstanceLock::Acquire(game));
}

// The lock file goes with its holder; a lock on a file no longer there (one a
// start opened just before its holder removed it) holds nobody back.
TEST(InstanceLock, TheLockFileGoesWithItsHolder) {
  test::TTempDir dir;
  const auto game = dir.Path() / "game";
  std::filesystem::create_directories(game);
  const auto file = TInstanceLock::LockFileFor(game);
  {
    auto holder = TInstanceLock::Acquire(game);
    ASSERT_TRUE(holder);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
  }
  EXPECT_FALSE(std::filesystem::exists(file));

  auto first = TInstanceLock::Acquire(game);
  ASSERT_TRUE(first);
  const int late = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(late, 0);
  first.reset();
  // The late start now locks the file its holder removed: that counts for nothing.
  ASSERT_EQ(::flock(late, LOCK_EX | LOCK_NB), 0);
  auto second = TInstanceLock::Acquire(game);
  EXPECT_TRUE(second);
  EXPECT_FALSE(ChildAcquires(game));
  second.reset();
  ::close(late);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A holder whose lock file someone else removed leaves alone the fresh lock
// file a later start made under the same name, and that start keeps its lock.
TEST(InstanceLock, AHolderRemovesOnlyTheFileItHolds) {
  test::TTempDir dir;
  const auto game = dir.Path() / "game";
  std::filesystem::create_directories(game);
  const auto file = TInstanceLock::LockFileFor(game);
  auto first = TInstanceLock::Acquire(game);
  ASSERT_TRUE(first);
  std::filesystem::remove(file);
  auto second = TInstanceLock::Acquire(game);
  ASSERT_TRUE(second);
  first.reset();
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_FALSE(ChildAcquires(game));
  second.reset();
  EXPECT_FALSE(std::filesystem::exists(file));
  // Nothing of the removals is left beside the lock.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(file.filename().string())) << entry.path();
}

// The lock's folder may be shared: what another user planted under the lock's
// name is never followed nor written.
TEST(InstanceLock, APlantedLinkOrFolderIsNeitherFollowedNorTaken) {
  test::TTempDir dir;
  const auto game = dir.Path() / "game";
  const auto runtime = dir.Path() / "runtime";
  std::filesystem::create_directories(game);
  std::filesystem::create_directories(runtime);
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string previous = saved ? saved : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const auto lock = TInstanceLock::LockFileFor(game);
  EXPECT_EQ(lock.parent_path(), runtime);
  const auto victim = dir.Path() / "victim";
  std::filesystem::create_symlink(victim, lock);
  std::string refusal;
  EXPECT_FALSE(TInstanceLock::Acquire(game, &refusal)) << "a dangling link";
  EXPECT_EQ(refusal, lock.string() + " cannot be used as the game's lock file");
  EXPECT_FALSE(std::filesystem::exists(victim));
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);
  EXPECT_FALSE(TInstanceLock::Acquire(game)) << "a folder";
  std::filesystem::remove(lock);
  EXPECT_TRUE(TInstanceLock::Acquire(game));
  if (saved)
    setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace vel
