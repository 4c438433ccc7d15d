/*
 * Helps tests that run the built programs as child processes. The helpers find and copy the demo
 * as built, rewrite one key of its config.txt, spawn a program from the build folder with a small
 * fixed environment and its output sent to files, collect its exit status, and read back what it
 * wrote. The sound helpers measure interleaved stereo 16-bit samples at 44100 frames a second.
 */
#include "shell/demo_run.h"

#include "base/stream.h"
#include "imaging/image/argb_image.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vel::test {

std::filesystem::path DemoAsBuilt() { return std::filesystem::path(VEL_BINARY_DIR) / "as-built" / "demo"; }

void CopyDemo(const std::filesystem::path& folder) {
  std::filesystem::copy(DemoAsBuilt(), folder, std::filesystem::copy_options::recursive);
}

void SetConfigKey(const std::filesystem::path& game, std::string_view key, std::string_view value) {
  const std::filesystem::path config = game / "GameData" / "System" / "config.txt";
  std::istringstream in(ReadBytes(config));
  // A line holds the key when its first '=' comes right after a case-insensitive copy of the key:
  // FPS matches "fps=60" but not "FPSLimit=60" or " FPS=60".
  const auto holdsKey = [&](const std::string& line) {
    const size_t equals = line.find('=');
    if (equals != key.size()) return false;
    return std::equal(key.begin(), key.end(), line.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  std::string text;
  for (std::string line; std::getline(in, line);) {
    // The trailing CR is dropped so CRLF lines compare cleanly; kept lines are written back with
    // CRLF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!holdsKey(line)) text += line + "\r\n";
  }
  // Every old line of the key is dropped and one new line is appended, so the key appears exactly
  // once.
  text += std::string(key) + "=" + std::string(value) + "\r\n";
  std::filesystem::create_directories(config.parent_path());
  std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
}

pid_t StartBuilt(std::string_view program, std::vector<std::string> args, const TSpawn& how) {
  // argv[0] is the full path, because posix_spawn does not search PATH.
  args.insert(args.begin(), (std::filesystem::path(VEL_BINARY_DIR) / program).string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  // The run's lock file lies where the test looks for it.
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  for (const std::string& entry : how.environment) {
    // The name keeps its '=', so an entry for TMP replaces TMP= but leaves TMPDIR alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
    env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!how.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, how.folder.c_str());
  if (!how.outputFile.empty())
    posix_spawn_file_actions_addopen(&actions, 1, how.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!how.errorFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, how.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // Returns -1 when the spawn fails, which WaitVel also turns into -1.
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return started ? pid : -1;
}

TProgramRun RunBuilt(std::string_view program, std::vector<std::string> args, TSpawn how) {
  const TTempDir outputs;
  how.outputFile = outputs.Path() / "stdout.txt";
  how.errorFile = outputs.Path() / "stderr.txt";
  TProgramRun run;
  run.status = WaitVel(StartBuilt(program, std::move(args), how));
  run.out = ReadBytes(how.outputFile);
  run.err = ReadBytes(how.errorFile);
  return run;
}

pid_t StartVel(std::vector<std::string> args, const std::filesystem::path& errorFile) {
  return StartBuilt("vel", std::move(args), {.errorFile = errorFile});
}

int WaitVel(pid_t pid) {
  int status = 0;
  // -1 covers an invalid pid, a failed wait and a child ended by a signal; otherwise the exit code
  // is returned.
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunVel(std::vector<std::string> args) { return WaitVel(StartVel(std::move(args))); }

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool LoadFrame(const std::filesystem::path& path, TARGB8888& frame) {
  const std::string png = ReadBytes(path);
  TMemoryStream stream(png.data(), png.size());
  return frame.LoadPngStream(&stream) && frame.GetWidth() == 640 && frame.GetHeight() == 480;
}

double Loudness(const std::vector<int16_t>& samples, double from, double to) {
  // Samples are interleaved left/right, so a second is 88200 values: 1.0 to 1.5 reads indices
  // 88200 to 132300, clamped to the buffer, as one RMS over both channels.
  const size_t begin = std::min(samples.size(), static_cast<size_t>(from * 44100) * 2);
  const size_t end = std::min(samples.size(), static_cast<size_t>(to * 44100) * 2);
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += double(samples[i]) * samples[i];
  return end > begin ? std::sqrt(sum / double(end - begin)) : 0;
}

double ToneShare(const std::vector<int16_t>& samples, double from, double to, double lowHz, double highHz) {
  const size_t begin = std::min(samples.size() / 2, static_cast<size_t>(from * 44100));
  const size_t end = std::min(samples.size() / 2, static_cast<size_t>(to * 44100));
  const double loudness = Loudness(samples, from, to);
  if (end <= begin + 1 || loudness == 0) return 0;
  double best = 0;
  // Probes lowHz to highHz in 5 Hz steps, with one Hann-windowed Fourier term each on the mean of
  // both channels; 2|X| over the window's sum estimates the tone's amplitude.
  for (double f = lowHz; f <= highHz; f += 5) {
    double re = 0, im = 0, weights = 0;
    for (size_t i = begin; i < end; ++i) {
      const double k = double(i - begin);
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * k / double(end - begin - 1));
      const double x = (double(samples[2 * i]) + samples[2 * i + 1]) / 2 * w;
      re += x * std::cos(2 * M_PI * f * k / 44100);
      im -= x * std::sin(2 * M_PI * f * k / 44100);
      weights += w;
    }
    best = std::max(best, 2 * std::hypot(re, im) / weights);
  }
  // A sine of amplitude A has RMS A/√2, so a lone tone equal on both channels scores about 1.
  return best / (loudness * std::sqrt(2.0));
}

double VoiceShare(const std::vector<int16_t>& samples, double from, double to) {
  return ToneShare(samples, from, to, 195, 235);
}

} // namespace vel::test
