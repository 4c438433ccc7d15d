#pragma once

namespace vel::bench {

// The iterations of a benchmark that runs a set number of times: `wanted`,
// or one in the test suite's smoke run (VEL_BENCH_SMOKE set in the
// environment), which only keeps the benchmark working.
int Runs(int wanted);

} // namespace vel::bench
