/*
 * Reads this process's memory figures from /proc/self/status and getrusage, and reports a set of
 * values as sorted min, median and max counters.
 */
#include "measures.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>

namespace vel::bench {

int64_t StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
  return 0;
}

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in KiB.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void ReportSpread(benchmark::State& state, const std::string& name, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  state.counters[name + "_min"] = values.front();
  // With an even count this takes the upper middle: four values give index 2.
  state.counters[name + "_median"] = values[values.size() / 2];
  state.counters[name + "_max"] = values.back();
}

} // namespace vel::bench
