#pragma once
// Runs of the vel program, as a player's process, and what tests read back
// from them: its files, its frames and its sound.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TARGB8888;

namespace test {

// The sample game as the build packed it, which no run changes. Read it in
// place, or copy it before a run.
std::filesystem::path DemoAsBuilt();
// A fresh copy of the sample game as built, made at `folder` (which may exist).
void CopyDemo(const std::filesystem::path& folder);
// Sets a key of the player's settings of the game in `game`
// (GameData/System/config.txt): one line with the value replaces every line
// that held the key, whose first line the settings reader would take.
void SetConfigKey(const std::filesystem::path& game, std::string_view key, std::string_view value);

// How a program of the build is started: in a clean environment (a PATH and
// the test's XDG_RUNTIME_DIR, no display, whatever the test's own has) with
// `environment` added, in `folder` when one is named, its standard output and
// error into files when they are named.
struct TSpawn {
  std::vector<std::string> environment{}; // "NAME=value", in place of a clean one of that name
  std::filesystem::path folder{};
  std::filesystem::path outputFile{};
  std::filesystem::path errorFile{};
};
// Starts build/<program>; the process, or -1 when it did not start.
pid_t StartBuilt(std::string_view program, std::vector<std::string> args, const TSpawn& how = {});

// What a program printed and how it ended.
struct TProgramRun {
  int status = -1; // the exit status, -1 when it did not end by itself
  std::string out; // its standard output
  std::string err; // its standard error
};
// Runs build/<program> to its end (its outputs are collected, not written as `how` names them).
TProgramRun RunBuilt(std::string_view program, std::vector<std::string> args, TSpawn how = {});

// Starts build/vel with the arguments, its standard error into `errorFile`
// when one is named; the process, or -1 when it did not start.
pid_t StartVel(std::vector<std::string> args, const std::filesystem::path& errorFile = {});
// Waits for the process; its exit status, -1 when it did not end by itself.
int WaitVel(pid_t pid);
// Starts build/vel and waits for it.
int RunVel(std::vector<std::string> args);

std::string ReadBytes(const std::filesystem::path& path);
// A 640 x 480 frame that --png wrote.
bool LoadFrame(const std::filesystem::path& path, TARGB8888& frame);

// Loudness (RMS of both channels) of interleaved stereo 44100 Hz samples from
// `from` to `to` seconds.
double Loudness(const std::vector<int16_t>& samples, double from, double to);
// The amplitude of the strongest tone between `lowHz` and `highHz` (in 5 Hz
// steps) from `from` to `to` seconds, as a share of the amplitude a pure tone
// of the same loudness would have.
double ToneShare(const std::vector<int16_t>& samples, double from, double to, double lowHz, double highHz);
// The share of the demo voice's pitch, 195 to 235 Hz, below every note of its tune.
double VoiceShare(const std::vector<int16_t>& samples, double from, double to);

} // namespace test
} // namespace vel
