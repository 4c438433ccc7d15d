#pragma once
// The command line of a build-time tool: file names and a few switches. The
// tool reads it before it writes anything. `--help` prints the usage on
// standard output and ends the tool with 0; a switch the tool does not know,
// or a count of names it does not take, prints the usage on standard error and
// ends it with 2.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vel::tool {

struct TToolArguments {
  std::vector<std::string> names;    // the arguments that are not switches, in order
  std::vector<std::string> switches; // the switches given
  bool Has(std::string_view name) const { return std::find(switches.begin(), switches.end(), name) != switches.end(); }
};

// `counts`: the numbers of names the tool takes; `switches`: the switches it knows.
inline TToolArguments ReadToolArguments(int argc, const char* const* argv, std::string_view usage,
                                        std::initializer_list<size_t> counts,
                                        std::initializer_list<std::string_view> switches = {}) {
  const auto fail = [&] {
    std::fprintf(stderr, "%.*s", static_cast<int>(usage.size()), usage.data());
    std::exit(2);
  };
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help") {
      std::fprintf(stdout, "%.*s", static_cast<int>(usage.size()), usage.data());
      std::exit(0);
    }
  }
  TToolArguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with("-")) {
      arguments.names.emplace_back(arg);
    } else if (std::find(switches.begin(), switches.end(), arg) != switches.end()) {
      arguments.switches.emplace_back(arg);
    } else {
      fail();
    }
  }
  if (std::find(counts.begin(), counts.end(), arguments.names.size()) == counts.end()) fail();
  return arguments;
}

} // namespace vel::tool
