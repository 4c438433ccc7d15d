#!/usr/bin/env bash
# Builds from scratch and runs the whole test suite: the normal build, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target for a bounded time. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${VEL_FUZZ_SECONDS:-10}

run_ctest() {
  local dir=$1
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  else
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
  fi
}

echo "== normal build"
rm -rf build/ci
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/ci -j "$jobs"
run_ctest build/ci

echo "== sanitizer build"
rm -rf build/ci-asan
cmake -S . -B build/ci-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEL_SANITIZE=ON -DVEL_BENCH=OFF
cmake --build build/ci-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build/ci-asan

echo "== fuzz targets"
rm -rf build/ci-fuzz
CC=clang CXX=clang++ cmake -S . -B build/ci-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEL_FUZZ=ON
cmake --build build/ci-fuzz -j "$jobs"
# What one input may cost, well under the engine's budgets: a single
# allocation past fuzz_malloc_mb, a process past fuzz_rss_mb or an input that
# runs past fuzz_timeout seconds is a finding, so a small input that makes the
# engine spend much is caught as a crash is.
fuzz_malloc_mb=512
fuzz_rss_mb=2048
fuzz_timeout=2
# Each target starts from a copy of its committed seeds (fuzz/corpus/<name>),
# which the run may grow without touching the repository.
for target in build/ci-fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  echo "-- $name"
  corpus=$(mktemp -d)
  seeds=fuzz/corpus/${name#fuzz_}
  if [ -d "$seeds" ]; then cp -R "$seeds"/. "$corpus"; fi
  log=$(mktemp)
  if ! "$target" -max_total_time="$fuzz_seconds" -malloc_limit_mb="$fuzz_malloc_mb" -rss_limit_mb="$fuzz_rss_mb" \
      -timeout="$fuzz_timeout" -print_final_stats=0 "$corpus" >"$log" 2>&1; then
    # The whole report: the sanitizer's stack and the input that failed.
    grep -v '^#\|^INFO\|^"' "$log" | tail -n 80
    rm -rf "$corpus" "$log"
    exit 1
  fi
  tail -n 1 "$log"
  rm -rf "$corpus" "$log"
done
echo "== all passed"
