#!/usr/bin/env bash
# Checks the tree (formatting, generated tables, library layers and the build
# graph, the lock rules of the network libraries under clang), builds the
# Debug configuration with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test (fuzz corpora replayed as tests), then builds and runs the
# concurrency tests under ThreadSanitizer.
# Exit status: the tests' status, or 1 when they pass but a check failed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=${QIM_JOBS:-$(nproc)}
export QIM_JOBS=$jobs

# The checks take seconds; a failed one is reported and the tests still run.
checks=0
scripts/check_format.sh || checks=1
scripts/check_generated.sh || checks=1

cmake --preset asan --graphviz=build/asan/graph/targets.dot
python3 scripts/check_layers.py build/asan/graph/targets.dot || checks=1

# The network libraries compiled (not linked) by clang in the fuzz
# configuration, where -Wthread-safety is an error: a lock rule broken
# (base/sys/ThreadSafety.h) fails the run.
scripts/deps.sh clang
cmake --preset fuzz >/dev/null
mapfile -t net_objects < <(ninja -C build/fuzz -t targets all | sed -n 's|^\(net/[^:]*\.o\): .*|\1|p')
ninja -C build/fuzz -j "$jobs" "${net_objects[@]}" || checks=1

# The whole tree (libraries, program, tests, benchmarks, fuzz targets) built
# by clang with warnings as errors: code GCC accepts and clang refuses, or a
# warning only clang gives, fails the run.
scripts/deps.sh clang libclang-rt-14-dev libbenchmark-dev
cmake --preset clang >/dev/null
cmake --build build/clang -j "$jobs" || checks=1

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

if ((checks)); then
  echo "The tests passed, but a check of the tree failed (see above)."
  exit 1
fi
