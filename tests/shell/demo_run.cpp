#include "shell/demo_run.h"

#include "base/stream.h"
#include "imaging/image/argb_image.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vel::test {

pid_t StartVel(std::vector<std::string> args, const std::filesystem::path& errorFile) {
  args.insert(args.begin(), (std::filesystem::path(VEL_BINARY_DIR) / "vel").string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) env.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errorFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return started ? pid : -1;
}

int WaitVel(pid_t pid) {
  int status = 0;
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
  return best / (loudness * std::sqrt(2.0));
}

double VoiceShare(const std::vector<int16_t>& samples, double from, double to) {
  return ToneShare(samples, from, to, 195, 235);
}

} // namespace vel::test
