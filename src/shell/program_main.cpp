#include "shell/command_line.h"
#include "shell/program.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  std::string error;
  const auto options = vel::ParseCommandLine(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "vel: %s\n%s", error.c_str(), vel::kUsage);
    return 2;
  }
  if (options->help) {
    std::fputs(vel::kUsage, stdout);
    return 0;
  }
  // The last resort: whatever escaped the run ends it with the status of a
  // run whose scripts stopped on an error.
  try {
    return vel::RunProgram(*options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vel: %s\n", error.what());
  } catch (...) {
    std::fputs("vel: unexpected error\n", stderr);
  }
  return 3;
}
