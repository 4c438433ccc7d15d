/*
 * Support for benchmarks that run the sample game. It copies the as-built demo from beside the
 * running executable into a folder, and can lay a second pack over that copy holding a Shift-JIS
 * Game.dat with ConfigStartupSkip set to True. It also spawns child programs with stdout and
 * stderr sent to /dev/null and SDL's audio driver chosen through the environment. TDemoFolder owns
 * a mkdtemp folder that it removes on destruction. ProcessEnded only peeks at a child, while
 * EndProgram sends SIGTERM, polls, falls back to SIGKILL and always reaps.
 */
#include "demo_game.h"

#include "platform/sjis.h"
#include "support/pack_builder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// The parent's environment, copied into each child's before the SDL settings are added.
extern char** environ;

namespace vel::bench {

void CopyDemoAsBuilt(const std::filesystem::path& folder) {
  // /proc/self/exe resolves to this benchmark binary, so the demo is looked for next to it.
  std::filesystem::copy(std::filesystem::canonical("/proc/self/exe").parent_path() / "as-built" / "demo", folder,
                        std::filesystem::copy_options::recursive);
}

std::string DemoGameDatWithoutStartupMenu() {
  std::ifstream in(std::filesystem::path(VEL_SOURCE_DIR) / "examples" / "demo" / "data" / "System" / "etc" /
                   "Game.dat");
  std::stringstream text;
  text << in.rdbuf();
  std::string game = text.str();
  const std::string off = "ConfigStartupSkip=False";
  const size_t at = game.find(off);
  // A Game.dat without the exact setting aborts instead of leaving the menu on; only the first
  // occurrence is replaced.
  if (at == std::string::npos) std::abort();
  game.replace(at, off.size(), "ConfigStartupSkip=True");
  const auto sjis = Utf8ToSjis(game);
  if (!sjis) std::abort();
  return *sjis;
}

TDemoFolder::TDemoFolder(bool withStartupMenu) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vel-demo-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, which is why the writable buffer of pattern is passed.
  if (!mkdtemp(pattern.data())) std::abort();
  dir = pattern;
  CopyDemoAsBuilt(dir);
  // The pack numbered 1 carries only Game.dat; everything else comes from the copied demo.
  if (!withStartupMenu)
    test::BuildPack(dir / "GameData", 1, {{"System\\etc\\Game.dat", DemoGameDatWithoutStartupMenu()}});
}

TDemoFolder::~TDemoFolder() { std::filesystem::remove_all(dir); }

pid_t StartQuietly(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& soundFile) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  if (soundFile.empty()) {
    env.emplace_back("SDL_AUDIODRIVER=dummy");
  } else {
    env.emplace_back("SDL_AUDIODRIVER=disk");
    env.emplace_back("SDL_DISKAUDIOFILE=" + soundFile.string());
  }
  std::vector<char*> envp;
  // These pointers point into env and words, which stay alive until posix_spawnp has returned.
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawnp searches PATH for a name without a slash; any non-zero result is reported as -1.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

pid_t StartWindowedVel(const std::filesystem::path& game, const std::filesystem::path& soundFile) {
  return StartQuietly((std::filesystem::canonical("/proc/self/exe").parent_path() / "vel").string(), {game.string()},
                      soundFile);
}

bool ProcessEnded(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the child waitable, and with WNOHANG a running child gives si_pid 0, hence the
  // pid check.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool EndProgram(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  bool ended = false;
  // Up to 100 polls 100 ms apart, about ten seconds, before giving up.
  for (int tries = 0; tries < 100 && !ended; ++tries) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    // The blocking wait reaps the killed child so no zombie is left.
    waitpid(pid, &status, 0);
  }
  // A program that had to be killed counts as a failure even if it would have exited cleanly.
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace vel::bench
