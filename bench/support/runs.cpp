/*
 * Only the presence of VEL_BENCH_SMOKE counts, whatever its value; it cuts the count to one.
 */
#include "runs.h"

#include <cstdlib>

namespace vel::bench {

int Runs(int wanted) { return std::getenv("VEL_BENCH_SMOKE") ? 1 : wanted; }

} // namespace vel::bench
