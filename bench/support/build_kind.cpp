// Names the optimisation of the build in every benchmark's context, and warns
// on stderr when the figures come from an unoptimised build: those run many
// times slower and say nothing about the engine a player gets.
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

#ifdef __OPTIMIZE__
constexpr bool kOptimised = true;
#else
constexpr bool kOptimised = false;
#endif

const bool kBuildNamed = [] {
  benchmark::AddCustomContext("vel_build", kOptimised ? "optimised" : "UNOPTIMISED");
  if (!kOptimised)
    std::fputs("warning: this benchmark was built without optimisation; its figures are not "
               "representative (configure with -DCMAKE_BUILD_TYPE=Release)\n",
               stderr);
  return true;
}();

}  // namespace
