#pragma once
// What the benchmarks read of their own process, and how they report a
// spread of figures.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vel::bench {

// A field of /proc/self/status ("VmRSS", "VmHWM") in KiB; 0 when it is missing.
int64_t StatusKiB(const std::string& field);

// The most memory this process has held resident so far, in MiB.
double PeakResidentMiB();

// The minimum, median and maximum of `values` as the counters
// `name`_min, `name`_median and `name`_max; nothing for no values.
void ReportSpread(benchmark::State& state, const std::string& name, std::vector<double> values);

} // namespace vel::bench
