#!/usr/bin/env bash
# Builds the Debug configuration with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test (fuzz corpora replayed as tests), then builds and runs the
# concurrency tests under ThreadSanitizer. Exit status is the tests' status.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=${QIM_JOBS:-$(nproc)}

cmake --preset asan
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

cmake --preset tsan
tsan_targets=$(ctest --test-dir build/tsan -N -L tsan | sed -n 's/^ *Test *#[0-9]*: //p')
if [[ -n "$tsan_targets" ]]; then
  # shellcheck disable=SC2086
  cmake --build build/tsan -j "$jobs" --target $tsan_targets
  TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir build/tsan --output-on-failure -L tsan -j "$jobs"
fi
