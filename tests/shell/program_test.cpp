#include "base/hash_table.h"
#include "base/settings_files.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "imaging/image/argb_image.h"
#include "platform/sjis.h"
#include "platform/instance_lock.h"
#include "support/folder_guards.h"
#include "support/ogg_fixture.h"
#include "support/pack_builder.h"
#include "shell/demo_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vel {
namespace {

namespace fs = std::filesystem;
using test::Loudness;
using test::VoiceShare;

// A small game of its own: a game script that runs until the frames end.
std::map<std::string, std::string> SmallGame(const std::string& gameDat, const std::string& top = "") {
  return {{"StartUp.s", "@@reset\n@@top\n" + top + "@@loop\n\\wait,10\n\\go,\"@@loop\"\n"},
          {"SysStartUp.s", "@@top\n"},
          {"System\\etc\\Game.dat", "GameTitle=Small\nConfigForceWindowMode=True\n" + gameDat}};
}

// Whether `condition` holds within `limit`, asked every 10 ms: long enough
// for a machine under load, and a test that passes waits no longer than its
// program needs.
bool HoldsWithin(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
constexpr std::chrono::seconds kStartLimit{60};

// The wait status of the process once it has ended, if it ends within
// `limit`; else nothing, and the process is killed.
std::optional<int> EndedWithin(pid_t pid, std::chrono::milliseconds limit) {
  int status = 0;
  if (HoldsWithin(limit, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) return status;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return std::nullopt;
}

// The first item of a window's property of 8- or 32-bit items, as bytes.
std::string WindowProperty(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &items, &after,
                         &data) == Success &&
      data && actualType == type) {
    if (format == 8) value.assign(reinterpret_cast<const char*>(data), items);
    if (format == 32 && items > 0) value = std::to_string(reinterpret_cast<const unsigned long*>(data)[0]);
  }
  if (data) XFree(data);
  return value;
}

// Whether the process shows a window whose title holds `title` (UTF-8) on
// the display, under `window` or any window below it.
bool ShowsWindowUnder(Display* display, Window window, pid_t pid, std::string_view title) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
      WindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL) ==
          std::to_string(pid) &&
      WindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                     XInternAtom(display, "UTF8_STRING", False))
              .find(title) != std::string::npos)
    return true;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  bool shown = false;
  if (XQueryTree(display, window, &root, &parent, &children, &count))
    for (unsigned i = 0; i < count && !shown; ++i) shown = ShowsWindowUnder(display, children[i], pid, title);
  if (children) XFree(children);
  return shown;
}

bool ShowsWindow(Display* display, pid_t pid, std::string_view title) {
  return ShowsWindowUnder(display, DefaultRootWindow(display), pid, title);
}

// The exit status of a process that ended by itself; -1 for one a signal ended.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The vel program started on a copy of the sample game, without a display.
class Program : public ::testing::Test {
protected:
  void SetUp() override {
    test::CopyDemo(game_);
    test::CopyDemo(other_);
  }

  test::TTempDir dir_;
  fs::path game_ = dir_.Path() / "game";
  fs::path other_ = dir_.Path() / "other";
};

// The replay skips the opening movie at frame 30, reads the first line,
// clicks it away and points at the first of the two buttons at frame 361;
// frame 376 shows the choice.
TEST_F(Program, DemoPlaysItsFirstSceneToTheChoiceTheSameWayTwice) {
  const fs::path input = game_ / "demo_input.txt";
  for (const char* run : {"1", "2"}) {
    const std::string png = (dir_.Path() / (std::string(run) + ".png")).string();
    const std::string hashes = (dir_.Path() / (std::string(run) + ".txt")).string();
    EXPECT_EQ(test::RunVel({"--headless", "--frames", "376", "--png", png, "--frame-hashes", hashes, "--input", input.string(),
                   game_.string()}),
              0);
  }
  const std::string first = test::ReadBytes(dir_.Path() / "1.txt");
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 376);
  EXPECT_EQ(first, test::ReadBytes(dir_.Path() / "2.txt"));
  // The opening fade from black after the movie and the wipe to the morning
  // after the first click (frame 271) change the picture frame after frame.
  std::vector<std::string> hashes;
  std::istringstream lines(first);
  for (std::string frame, hash; lines >> frame >> hash;) hashes.push_back(hash);
  ASSERT_EQ(hashes.size(), 376u);
  const auto changes = [&](size_t from, size_t to) {
    int count = 0;
    for (size_t i = from + 1; i < to; ++i) count += hashes[i] != hashes[i - 1] ? 1 : 0;
    return count;
  };
  EXPECT_GE(changes(31, 71), 30);
  EXPECT_GE(changes(273, 313), 30);
  EXPECT_FALSE(fs::exists(game_ / "ERRORLOG.txt"));
  TARGB8888 frame;
  ASSERT_TRUE(test::LoadFrame(dir_.Path() / "1.png", frame));
  const auto pixel = [&](int32_t x, int32_t y) { return frame.Store()->Row(y)[x]; };
  // Red well above green and blue: the heroine's coat, against the blue and
  // green of the sea and the hill behind her.
  const auto coat = [&](int32_t x, int32_t y) {
    const uint32_t c = pixel(x, y);
    const int red = int(c >> 16 & 255), green = int(c >> 8 & 255), blue = int(c & 255);
    return red > green + 60 && red > blue + 60;
  };
  EXPECT_NE(pixel(10, 10), 0xFF336699u) << "the background picture over the plain colour";
  EXPECT_TRUE(coat(260, 320)) << "the character's coat above the message window";
  EXPECT_TRUE(coat(260, 475)) << "her figure goes on below the message window, with no cut";
  EXPECT_EQ(pixel(201, 72), 0xFFFFE080u) << "the first button, under the pointer, with its bright border";
  EXPECT_EQ(pixel(201, 128), 0xFF8090B0u) << "the second button with its plain border";
  EXPECT_EQ(pixel(21, 400), 0xFFA0B0D0u) << "the message window's frame";
}

TEST_F(Program, DemoMusicFadesInAndLoopsPastItsEndUnderTheSpeakersVoice) {
  const fs::path wav = dir_.Path() / "demo.wav";
  // A click skips the opening movie at frame 30: the scene starts 31 frames
  // of 17 ms later than the sound's start.
  const fs::path skip = dir_.Path() / "skip.txt";
  std::ofstream(skip) << "30 click 320 240\n";
  const double scene = 31 * 0.017;
  ASSERT_EQ(test::RunVel({"--headless", "--frames", "631", "--wav", wav.string(), "--input", skip.string(), game_.string()}), 0);
  const std::vector<int16_t> samples = test::ReadWavSamples(wav);
  ASSERT_GT(samples.size(), 10u * 44100 * 2);
  // Heard from its command on, the theme is still quiet before the voice begins (about 1 s in).
  const double early = Loudness(samples, scene + 0.25, scene + 0.75);
  const double full = Loudness(samples, scene + 3.0, scene + 3.5);
  EXPECT_GT(full, 2000);
  EXPECT_LT(early, full / 2);
  // The four-second tune loops back instead of ending.
  EXPECT_GT(Loudness(samples, scene + 8.0, scene + 8.5), full / 2);
  // The first line's voice sounds within its first seconds, and only there.
  double voice = 0;
  for (double t = 0.5; t < 3.0; t += 0.1) voice = std::max(voice, VoiceShare(samples, scene + t, scene + t + 0.1));
  EXPECT_GT(voice, 0.5);
  for (double t = 3.0; t < 4.0; t += 0.1) EXPECT_LT(VoiceShare(samples, scene + t, scene + t + 0.1), 0.1) << t;
}

// A second start on a running game ends at once, says so in one line, fails
// and writes none of its outputs; another game starts meanwhile.
TEST_F(Program, ASecondStartOnTheSameGameEndsAtOnceWhileAnotherGameRuns) {
  const pid_t first = test::StartVel({"--headless", game_.string()});
  // The first run holds its game's lock once it is up.
  ASSERT_TRUE(HoldsWithin(kStartLimit, [&] { return !TInstanceLock::Acquire(game_); }))
      << "the first run never took its lock";
  const std::vector<fs::path> outputs = {dir_.Path() / "second.png", dir_.Path() / "second.wav",
                                         dir_.Path() / "second.txt"};
  const test::TProgramRun second =
      test::RunBuilt("vel", {"--headless", "--frames", "5", "--png", outputs[0].string(), "--wav", outputs[1].string(),
                             "--frame-hashes", outputs[2].string(), game_.string()});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "vel: " + fs::canonical(game_).string() + " is already running\n");
  for (const fs::path& output : outputs) EXPECT_FALSE(fs::exists(output)) << output;
  const fs::path otherPng = dir_.Path() / "other.png";
  EXPECT_EQ(test::RunVel({"--headless", "--frames", "5", "--png", otherPng.string(), other_.string()}), 0);
  EXPECT_TRUE(fs::exists(otherPng));
  kill(first, SIGTERM);
  test::WaitVel(first);
}

// The mixed sound runs on the virtual clock: 200 frames more add 200 frame times.
TEST_F(Program, HeadlessFramesComeAtTheFrameLimit) {
  struct Case {
    int fpsLimit;
    double frameMs;
  };
  const Case cases[] = {{40, 25}, {50, 20}, {60, 17}};
  for (const Case& c : cases) {
    fs::create_directories(game_ / "GameData" / "System");
    std::ofstream(game_ / "GameData" / "System" / "config.txt") << "FPSLimit=" << c.fpsLimit << "\n";
    std::vector<size_t> samples;
    for (const char* frames : {"101", "301"}) {
      const fs::path wav = dir_.Path() / (std::string(frames) + ".wav");
      ASSERT_EQ(test::RunVel({"--headless", "--frames", frames, "--wav", wav.string(), game_.string()}), 0);
      samples.push_back(test::ReadWavSamples(wav).size() / 2);
    }
    EXPECT_NEAR(double(samples[1] - samples[0]) / 44.1 / 200, c.frameMs, 0.01) << c.fpsLimit;
  }
}

TEST_F(Program, TerminationSignalsEndTheRunAsTheExitButtonDoes) {
  const fs::path config = game_ / "GameData" / "System" / "config.txt";
  const fs::path systemData = game_ / "SaveData" / "SystemData.dat";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    fs::remove(systemData);
    fs::remove(config);
    const pid_t run = test::StartVel({"--headless", game_.string()});
    // Start-up writes the settings once; the end must write them again,
    // whether the signal comes while start-up goes on or in the frames.
    ASSERT_TRUE(HoldsWithin(kStartLimit, [&] { return fs::exists(config); })) << "the run never started";
    fs::remove(config);
    kill(run, signal);
    EXPECT_EQ(test::WaitVel(run), 0) << signal;
    EXPECT_TRUE(fs::exists(config)) << signal;
    EXPECT_TRUE(fs::exists(systemData)) << signal;
  }
}

TEST_F(Program, ATerminationSignalEndsARunWhoseStartUpMenuIsOpen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // The sample game shows its start-up menu in a window and waits there.
  const fs::path game = dir_.Path() / "demo";
  test::CopyDemo(game);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The test stays a client of the display all along: a server whose last
  // client leaves starts over and turns clients away meanwhile, so the run
  // could find no display for its menu and go straight into the game.
  Display* display = nullptr;
  ASSERT_TRUE(HoldsWithin(kStartLimit, [&] { return (display = XOpenDisplay(nullptr)) != nullptr; }))
      << "the display takes no clients";
  const std::unique_ptr<Display, int (*)(Display*)> held(display, XCloseDisplay);
  // Other tests' windows on the shared display may go while the tree is
  // walked: the error that brings is ignored, where Xlib's own handler would
  // end the test and leave the run behind.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  std::string vel = (fs::path(VEL_BINARY_DIR) / "vel").string(), folder = game.string();
  char* argv[] = {vel.data(), folder.data(), nullptr};
  pid_t run = 0;
  ASSERT_EQ(posix_spawn(&run, argv[0], nullptr, nullptr, argv, environ), 0);
  const bool shown = HoldsWithin(kStartLimit, [&] { return ShowsWindow(display, run, "起動設定"); });
  kill(run, SIGTERM);
  // Ended in order, not by the signal's own course once its grace is over.
  const std::optional<int> status = EndedWithin(run, std::chrono::seconds(30));
  if (!status) {
    kill(run, SIGKILL);
    waitpid(run, nullptr, 0);
  }
  EXPECT_TRUE(shown) << "the start-up menu never showed";
  ASSERT_TRUE(status) << "the run did not end within 30 s of the signal";
  EXPECT_EQ(ExitStatus(*status), 0);
}

// A frame that never ends (here a plug-in object's command that never
// returns) cannot reach the loop that ends the run in order: the signal still
// ends it, by its own course, after a grace of 5 seconds.
TEST(BusyProgram, ATerminationSignalEndsARunWhoseFrameNeverEnds) {
  test::TTempDir dir;
  const fs::path game = dir.Path() / "game";
  auto files = SmallGame("ScreenWidth=64\nScreenHeight=48\nDLLObject[0]=DLL\\busy.so,Busy\n",
                         "\\var,busy,b\n\\scp,b\n\\hold\n");
  test::BuildPack(game / "GameData", 0, files);
  fs::create_directories(game / "DLL");
  fs::copy_file(fs::path(VEL_BINARY_DIR) / "lib" / "vel_test_plugin.so", game / "DLL" / "busy.so");
  const pid_t run = test::StartVel({"--headless", "--allow-plugins", game.string()});
  ASSERT_GT(run, 0);
  // The plug-in notes each command before it carries it out.
  ASSERT_TRUE(HoldsWithin(kStartLimit, [&] {
    return test::ReadBytes(game / "plugin_events.txt").find("\\hold") != std::string::npos;
  })) << "the frame never reached the command";
  kill(run, SIGTERM);
  const std::optional<int> status = EndedWithin(run, std::chrono::seconds(30));
  // A run ended by the signal itself leaves its lock file behind.
  fs::remove(TInstanceLock::LockFileFor(game));
  ASSERT_TRUE(status) << "the run did not end within 30 s of the signal";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << "status " << *status;
}

// A run writes every key into the player's settings; a test that then sets a
// key gets its value read, not the one the run wrote first.
TEST_F(Program, AKeySetAfterARunIsTheOneTheNextRunReads) {
  ASSERT_EQ(test::RunVel({"--headless", "--frames", "5", game_.string()}), 0);
  const fs::path config = game_ / "GameData" / "System" / "config.txt";
  ASSERT_NE(test::ReadBytes(config).find("UseGamePad=0\r\n"), std::string::npos);
  test::SetConfigKey(game_, "UseGamePad", "1");
  TSystemData settings;
  {
    test::TInFolder inGame(game_);
    LoadConfigFile(settings, "GameData\\System\\config.txt");
  }
  EXPECT_EQ(settings.UseGamePad, 1);
  const std::string text = test::ReadBytes(config);
  EXPECT_EQ(text.find("UseGamePad="), text.rfind("UseGamePad="));
  EXPECT_NE(text.find("FPSLimit=60\r\n"), std::string::npos) << "the other keys stay";
}

TEST_F(Program, UnusableOptionsAndFoldersAreRefused) {
  EXPECT_EQ(test::RunVel({"--frames", "x", game_.string()}), 2);
  EXPECT_EQ(test::RunVel({"--headless", (dir_.Path() / "missing").string()}), 2);
  std::ofstream(dir_.Path() / "bad.txt") << "5 jump 1 2\n";
  EXPECT_EQ(test::RunVel({"--headless", "--input", (dir_.Path() / "bad.txt").string(), game_.string()}), 2);
}

TEST_F(Program, AFolderWithoutAGameEndsWithItsMessage) {
  fs::create_directories(dir_.Path() / "empty");
  const test::TProgramRun run = test::RunBuilt("vel", {"--headless", "--frames", "5", (dir_.Path() / "empty").string()});
  EXPECT_EQ(run.status, 1);
  // The window's message, and a line that names the folder and what it lacks.
  EXPECT_NE(run.err.find("起動に必要なデータがみつからないため起動できません。"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("vel: " + (dir_.Path() / "empty").string() + " is no game folder: its GameData folder"),
            std::string::npos)
      << run.err;
}

// A patch pack whose index is broken stops the start, and standard error
// names that index, not the folder.
TEST_F(Program, ABrokenPatchPackIndexIsNamed) {
  test::BuildPack(game_ / "GameData", 3, {{"patch.txt", "patched"}});
  THashTable foreign(256);
  TMemoryStream saved;
  foreign.SaveToStream(&saved);
  std::ofstream(game_ / "GameData" / "data3.hash", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(saved.Memory()), static_cast<std::streamsize>(saved.Size()));
  const test::TProgramRun run = test::RunBuilt("vel", {"--headless", "--frames", "5", game_.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("vel: the game's data is damaged: GameData\\data3.hash cannot be read as a pack index\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("is no game folder"), std::string::npos) << run.err;
}

// A PNG, WAV or hash file that cannot be written fails the run, which names it.
TEST_F(Program, AnOutputThatCannotBeWrittenFailsTheRun) {
  for (const char* option : {"--png", "--wav", "--frame-hashes"}) {
    const std::string file = (dir_.Path() / "no-folder" / "out").string();
    const test::TProgramRun run = test::RunBuilt("vel", {"--headless", "--frames", "5", option, file, game_.string()});
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_NE(run.err.find("vel: cannot write " + file + "\n"), std::string::npos) << option << ": " << run.err;
  }
}

// The exit code of a headless run of `frames` frames of `game`; the lines of
// the program's own it wrote to standard error (not a sanitizer's report) in
// `errors`.
int RunHeadless(const fs::path& game, std::vector<std::string> options, int frames, std::string& errors) {
  options.insert(options.end(), {"--headless", "--frames", std::to_string(frames)});
  options.push_back(game.string());
  const test::TProgramRun run = test::RunBuilt("vel", std::move(options));
  std::istringstream lines(run.err);
  errors.clear();
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("vel: ")) errors += line + "\n";
  return run.status;
}

// A windowed start without a D-Bus session has no tray icon, and says so in
// one line of its own when its mode wants one; the libraries behind the icon
// say nothing. The game runs past the first second, when the tray is made.
TEST(WindowedProgram, WithoutADBusSessionAMissingTrayIconIsSaidInOneLineWhenOneIsWanted) {
  const char* display = std::getenv("DISPLAY");
  if (!display) GTEST_SKIP() << "no display";
  for (const int mode : {0, 1}) {
    test::TTempDir dir;
    const fs::path game = dir.Path() / "game";
    test::BuildPack(game / "GameData", 0,
                    {{"StartUp.s", "@@reset\n@@top\n\\wait,1500\n\\scp,sys\n\\e\n"},
                     {"SysStartUp.s", "@@top\n"},
                     {"System\\etc\\Game.dat", "ScreenWidth=64\nScreenHeight=48\nGameTitle=Tray\n"
                                               "ConfigStartupSkip=True\nConfigForceWindowMode=True\n"}});
    fs::create_directories(game / "GameData" / "System");
    std::ofstream(game / "GameData" / "System" / "config.txt") << "TaskTrayMode=" << mode << "\r\n";
    test::TSpawn how;
    how.environment = {std::string("DISPLAY=") + display, "SDL_AUDIODRIVER=dummy",
                       "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir.Path() / "no-bus").string(),
                       "XDG_RUNTIME_DIR=" + dir.Path().string()};
    if (const char* authority = std::getenv("XAUTHORITY"))
      how.environment.push_back(std::string("XAUTHORITY=") + authority);
    const test::TProgramRun run = test::RunBuilt("vel", {game.string()}, how);
    EXPECT_EQ(run.status, 0) << mode;
    std::istringstream lines(run.err);
    std::vector<std::string> said;
    for (std::string line; std::getline(lines, line);) {
      std::string lower = line;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      if (lower.find("bus") != std::string::npos || lower.find("warning") != std::string::npos ||
          lower.find("tray") != std::string::npos)
        said.push_back(line);
    }
    ASSERT_EQ(said.size(), mode == 0 ? 0u : 1u) << "mode " << mode << ": " << run.err;
    if (mode != 0) EXPECT_TRUE(said[0].starts_with("vel: no tray icon: ")) << said[0];
  }
}

// build/vel on a small game whose settings name the test plug-in and whose
// script makes a plug-in object, asks it, and passes its answers back to it.
class PlugInProgram : public ::testing::Test {
protected:
  PlugInProgram() {
    test::BuildPack(game_ / "GameData", 0,
                    {{"StartUp.s", "@@reset\n@@top\n\\var,calc,c\n\\scp,c\n\\echo,5,\"five\"\n"
                                   "\\echo,ResultInt[1]*2,ResultStr[2]\n@@loop\n\\wait,10\n\\go,\"@@loop\"\n"},
                     {"SysStartUp.s", "@@top\n"},
                     {"System\\etc\\Game.dat", "ScreenWidth=64\nScreenHeight=48\nGameTitle=Plug-in\n"
                                               "ConfigForceWindowMode=True\nDLLObject[0]=DLL\\calc.so,Calc\n"},
                     {"System\\etc\\Config.txt", "FPSLimit=50\n"}});
    fs::create_directories(game_ / "DLL");
    fs::copy_file(fs::path(VEL_BINARY_DIR) / "lib" / "vel_test_plugin.so", game_ / "DLL" / "calc.so");
  }

  int Run(std::vector<std::string> options, std::string& errors) { return RunHeadless(game_, options, 10, errors); }
  std::string Events() const {
    std::ifstream in(game_ / "plugin_events.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  test::TTempDir dir_;
  fs::path game_ = dir_.Path() / "game";
};

TEST_F(PlugInProgram, WithTheSwitchTheScriptDrivesItsPlugInObject) {
  std::string errors;
  EXPECT_EQ(Run({"--allow-plugins"}, errors), 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(Events(), "initialize calc.so\ncreate 1\nop 1 5 \\echo\necho 5 five\nop 1 5 \\echo\necho 10 five\n"
                      "destroy 1\nfinalize calc.so\n");
  EXPECT_FALSE(fs::exists(game_ / "ERRORLOG.txt"));
}

// The script's object is not made, and its scripts stop on that error.
TEST_F(PlugInProgram, WithoutTheSwitchTheGameRunsAndSaysWhichPlugInItSkipped) {
  std::string errors;
  EXPECT_EQ(Run({}, errors), 3);
  EXPECT_EQ(errors,
            "vel: plug-in DLLObject[0] DLL\\calc.so (class Calc) skipped: plug-ins are allowed only with "
            "--allow-plugins\n"
            "vel: [ERROR]:Objectの生成に失敗しました：0_c,0\n"
            "vel: [位置]:startup.s @@top(3行,11桁)\n");
  EXPECT_EQ(Events(), "");
  EXPECT_TRUE(fs::exists(game_ / "ERRORLOG.txt")) << "the script's object was not created";
}

// A plug-in object that throws from its command stops the scripts as a script
// error does: the run goes on to its last frame, logs the failure and exits
// with the status of a run whose scripts stopped.
TEST_F(PlugInProgram, AnExceptionFromAPlugInStopsTheScriptsNotTheProgram) {
  const struct {
    const char* word;
    std::string logged;
  } cases[] = {{"oom", "out of memory"}, {"fail", "the plug-in failed"}};
  for (const auto& c : cases) {
    test::BuildPack(game_ / "GameData", 0,
                    {{"StartUp.s", "@@reset\n@@top\n\\var,calc,c\n\\scp,c\n\\" + std::string(c.word) +
                                       "\n@@loop\n\\wait,10\n\\go,\"@@loop\"\n"},
                     {"SysStartUp.s", "@@top\n"},
                     {"System\\etc\\Game.dat", "ScreenWidth=64\nScreenHeight=48\nGameTitle=Plug-in\n"
                                               "ConfigForceWindowMode=True\nDLLObject[0]=DLL\\calc.so,Calc\n"},
                     {"System\\etc\\Config.txt", "FPSLimit=50\n"}});
    std::string errors;
    EXPECT_EQ(Run({"--allow-plugins"}, errors), 3) << c.word;
    // The position is the end of the command word, as for any command's error.
    const std::string column = std::to_string(std::strlen(c.word) + 1);
    EXPECT_EQ(errors, "vel: [ERROR]:" + c.logged + "\nvel: [位置]:startup.s @@top(5行," + column + "桁)\n") << c.word;
    EXPECT_TRUE(test::ReadBytes(game_ / "ERRORLOG.txt").starts_with("[ERROR]:" + c.logged + "\r\n")) << c.word;
    // The run reached its end: the plug-in was finalised as the program closed.
    EXPECT_TRUE(Events().ends_with("destroy 1\nfinalize calc.so\n")) << Events();
    std::filesystem::remove(game_ / "plugin_events.txt");
  }
}

// A headless run whose scripts stop on an error fails, and says which error
// and where on standard error in UTF-8; the error log keeps its Shift-JIS
// lines. A run that logs nothing succeeds and says nothing.
TEST(ScriptErrorProgram, AHeadlessRunThatStopsOnAnErrorFailsAndPrintsItsLineAndPosition) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> scripts;
    int status;
    std::string errors;
  };
  const std::string loop = "@@loop\n\\wait,10\n\\go,\"@@loop\"\n";
  const Case cases[] = {
      {"a clean run", {{"StartUp.s", "@@reset\n@@top\n\\wait,10\n" + loop}}, 0, ""},
      {"a command without an object in scope",
       {{"StartUp.s", "@@reset\n@@top\n\\wait,10\n\\nosuch,1\n" + loop}},
       3,
       "vel: [ERROR]:\\scpでオブジェクトを指定してください：\\nosuch,1\nvel: [位置]:startup.s @@top(4行,9桁)\n"},
      {"an error in a label of another file",
       {{"StartUp.s", "@@reset\n@@top\n\\go,\"@@scene\",\"scene.s\"\n"},
        {"scene.s", "@@scene\n\\wait,10\n  \\else\n" + loop}},
       3,
       "vel: [ERROR]:\\else：対となる\\if,\\caseがみつかりません\nvel: [位置]:scene.s @@scene(3行,7桁)\n"},
      {"an error just before the game quits",
       {{"StartUp.s", "@@reset\n@@top\n\\nosuch\n\\scp,sys\n\\e\n"}},
       3,
       "vel: [ERROR]:\\scpでオブジェクトを指定してください：\\nosuch\nvel: [位置]:startup.s @@top(3行,7桁)\n"},
  };
  for (const Case& c : cases) {
    test::TTempDir dir;
    const fs::path game = dir.Path() / "game";
    std::map<std::string, std::string> files = {
        {"SysStartUp.s", "@@top\n"},
        {"System\\etc\\Game.dat", "ScreenWidth=64\nScreenHeight=48\nGameTitle=Errors\nConfigForceWindowMode=True\n"},
        {"System\\etc\\Config.txt", "FPSLimit=50\n"}};
    for (const auto& [name, text] : c.scripts) files[name] = Sjis(text);
    test::BuildPack(game / "GameData", 0, files);
    std::string errors;
    EXPECT_EQ(RunHeadless(game, {}, 30, errors), c.status) << c.what;
    EXPECT_EQ(errors, c.errors) << c.what;
    // The log's first line and the position line, as Shift-JIS lines of the log.
    const std::string log = test::ReadBytes(game / "ERRORLOG.txt");
    EXPECT_EQ(log.empty(), c.errors.empty()) << c.what;
    std::istringstream lines(c.errors);
    for (std::string line; std::getline(lines, line);) {
      const std::string logged = Sjis(line.substr(5)) + "\r\n";
      if (line.starts_with("vel: [ERROR]"))
        EXPECT_TRUE(log.starts_with(logged)) << c.what;
      else
        EXPECT_NE(log.find("\r\n" + logged), std::string::npos) << c.what;
    }
  }
}

// The width and height a PNG's header gives.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& png) {
  const std::string bytes = test::ReadBytes(png);
  if (bytes.size() < 24) return {0, 0};
  const auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {be32(16), be32(20)};
}

// The display is first set up at the size Game.dat asks for, held to 4096
// pixels a side: a size beyond that once ran out of memory at start.
TEST(ScreenSizeProgram, AGameDatSizeBeyondTheLargestStartsAtTheLargest) {
  struct Case {
    const char* size;
    std::pair<uint32_t, uint32_t> frame;
  };
  const Case cases[] = {
      {"ScreenWidth=64\nScreenHeight=48\n", {64, 48}},
      {"ScreenWidth=100000\nScreenHeight=100000\n", {4096, 4096}},
      {"ScreenWidth=-1\nScreenHeight=48\n", {4096, 48}},
      {"ScreenWidth=0\nScreenHeight=48\n", {800, 48}},
  };
  for (const Case& c : cases) {
    test::TTempDir dir;
    const fs::path game = dir.Path() / "game";
    test::BuildPack(game / "GameData", 0, SmallGame(c.size));
    const fs::path png = dir.Path() / "last.png";
    std::string errors;
    EXPECT_EQ(RunHeadless(game, {"--png", png.string()}, 3, errors), 0) << c.size;
    EXPECT_EQ(PngSize(png), c.frame) << c.size;
  }
}

// A pack entry that fails its checksum ends the game with a reason on
// standard error, also when the message for it is missing or damaged itself.
TEST(DamagedPackProgram, AnEntryThatFailsItsChecksumEndsTheGameAndNamesIt) {
  test::TTempDir dir;
  const fs::path game = dir.Path() / "game";
  auto files = SmallGame("ScreenWidth=64\nScreenHeight=48\n", "\\var,list,l\n\\scp,l\n\\l,\"data.txt\"\n");
  files["data.txt"] = "a line to be damaged\r\n";
  const fs::path pack = test::BuildPack(game / "GameData", 0, files, {.Compress = false, .Scramble = false});
  std::string bytes = test::ReadBytes(pack);
  const size_t at = bytes.find("to be damaged");
  ASSERT_NE(at, std::string::npos);
  bytes[at] ^= 0x20;
  std::ofstream(pack, std::ios::binary | std::ios::trunc) << bytes;
  std::string errors;
  EXPECT_EQ(RunHeadless(game, {}, 10, errors), 1);
  EXPECT_NE(errors.find("vel: the game's data is damaged: data.txt fails its checksum\n"), std::string::npos) << errors;
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// build/vel on a small game folder whose engine-written files and folders are
// links: each layout runs beside a twin without links, and nothing outside the
// game folder may change while the game still starts and runs as its twin does.
class LinkedGameProgram : public ::testing::Test {
protected:
  // A game that saves, saves its system data and then logs a script error.
  static void MakeGame(const fs::path& game) {
    test::BuildPack(game / "GameData", 0,
                    {{"StartUp.s", "@@reset\n@@top\n\\scp,dat\n\\s,\"one.svd\"\n\\scp,sdat\n\\s,\"extra.dat\"\n"
                                   "\\bogus;touch ~/pwned;#\n@@loop\n\\wait,10\n\\go,\"@@loop\"\n"},
                     {"SysStartUp.s", "@@top\n"},
                     {"System\\etc\\Game.dat",
                      "ScreenWidth=64\nScreenHeight=48\nGameTitle=Links\nConfigForceWindowMode=True\n"},
                     {"System\\etc\\Config.txt", "FPSLimit=50\n"}});
  }
  struct TRun {
    int status;
    std::string errors; // the program's own lines on standard error
    bool framed;        // the last frame was written
  };
  TRun Run(const fs::path& game) {
    const fs::path png = dir_.Path() / "frame.png";
    fs::remove(png);
    const fs::path stderrFile = dir_.Path() / "stderr.txt";
    TRun run{test::WaitVel(test::StartVel({"--headless", "--frames", "10", "--png", png.string(), game.string()},
                                          stderrFile)),
             "", fs::exists(png)};
    std::ifstream in(stderrFile);
    for (std::string line; std::getline(in, line);)
      if (line.starts_with("vel: ")) run.errors += line + "\n";
    return run;
  }
  static std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      files[fs::relative(entry.path(), folder).string()] =
          entry.is_regular_file() ? test::ReadBytes(entry.path()) : std::string("<folder>");
    return files;
  }

  test::TTempDir dir_;
};

TEST_F(LinkedGameProgram, TheEnginesOwnFilesAreNeverWrittenThroughLinksThatLeave) {
  struct TLayout {
    const char* name;
    std::function<void(const fs::path& game, const fs::path& outside)> make;
  };
  const auto link = [](const fs::path& target, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(target, at);
  };
  const TLayout layouts[] = {
      {"the error log, the save folder and the settings folder are links",
       [&](const fs::path& game, const fs::path& outside) {
         link(outside / "profile", game / "ERRORLOG.txt");
         link(outside / "saves", game / "SaveData");
         link(outside / "system", game / "GameData" / "System");
       }},
      {"the system data, the settings and their backups are links",
       [&](const fs::path& game, const fs::path& outside) {
         link(outside / "system" / "config.txt", game / "GameData" / "System" / "config.txt");
         link(outside / "system" / "config.txt.bak", game / "GameData" / "System" / "config.txt.bak");
         link(outside / "system" / "config_pad.txt", game / "GameData" / "System" / "config_pad.txt");
         link(outside / "saves" / "SystemData.dat", game / "SaveData" / "SystemData.dat");
         link(outside / "saves" / "SystemData.dat.bak", game / "SaveData" / "SystemData.dat.bak");
         link(outside / "nowhere.txt", game / "ERRORLOG.txt");
       }},
  };
  const fs::path twin = dir_.Path() / "twin";
  MakeGame(twin);
  const TRun plain = Run(twin);
  EXPECT_TRUE(plain.framed);
  EXPECT_TRUE(fs::exists(twin / "SaveData" / "one.svd"));
  for (const TLayout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const test::TTempDir outside;
    outside.Write("profile", "the player's shell start-up file\n");
    outside.Write("saves/SystemData.dat", "the player's own\n");
    outside.Write("saves/SystemData.dat.bak", "the player's own\n");
    outside.Write("system/config.txt", "FullScreen=1\r\n");
    outside.Write("system/config.txt.bak", "FullScreen=1\r\n");
    outside.Write("system/config_pad.txt", "Button1=1\r\n");
    const fs::path game = dir_.Path() / "game";
    fs::remove_all(game);
    MakeGame(game);
    layout.make(game, outside.Path());
    const auto before = Snapshot(outside.Path());
    const TRun linked = Run(game);
    EXPECT_EQ(Snapshot(outside.Path()), before);
    EXPECT_EQ(linked.status, plain.status) << linked.errors << "twin: " << plain.errors;
    EXPECT_TRUE(linked.framed);
    EXPECT_NE(linked.errors.find("not written: a symbolic link there leads out of the game folder"),
              std::string::npos)
        << linked.errors;
  }
}

} // namespace
} // namespace vel
