#pragma once
// Runs of the vel program, as a player's process, and what tests read back
// from them: its files, its frames and its sound.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vel {

class TARGB8888;

namespace test {

// Starts build/vel with the arguments in a clean environment (no display,
// whatever the test's own has), its standard error into `errorFile` when one
// is named; the process, or -1 when it did not start.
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
