#include "shell/command_line.h"
#include "shell/program.h"

#include <cstdio>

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
  return vel::RunProgram(*options);
}
